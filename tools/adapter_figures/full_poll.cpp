// SPDX-License-Identifier: MIT
#include "full_poll.h"

#include "avr_board.h"
#include "multitap_model.h"
#include "pad_model.h"
#include "sim_options.h"

#include "../../adapter/firmware/wire.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{

// simavr's UART counts 11 bits a byte, a real 8N1 line 10: 35 * 8 cycles a bit at U2X=1,
// UBRR=34 on 16 MHz.
constexpr std::uint64_t kCyclesPerBit = 35 * 8;
constexpr std::uint64_t kSimByteCycles = 11 * kCyclesPerBit;
// A full poll with pressure: frame head, bus result, the ID, 0x5A and 18 data bytes, check.
constexpr int kPressurePadBytes = 2 + 18;
constexpr int kAnswerBytes = ANSWER_FRAME_HEADER + 1 + kPressurePadBytes + 1;
constexpr int kFrameBytes = ANSWER_FRAME_HEADER + 1; // and a payload
constexpr double kLineBaud = 16e6 / kCyclesPerBit;

class Rig
{
public:
    bool load(const QString& elf)
    {
        if (!m_avr.load(elf)) {
            std::fprintf(stderr, "%s\n", qPrintable(m_avr.errorString()));
            return false;
        }
        m_avr.onByteFromBoard = [this](std::uint8_t byte, std::uint64_t cycle) {
            m_bytes.push_back(byte);
            m_writes.push_back(cycle);
        };
        m_avr.onAttention = [this](bool selected, std::uint64_t cycle) {
            if (selected) {
                m_selectedAt = cycle;
            } else {
                m_exchangeCycles = cycle - m_selectedAt;
                m_busCycles += m_exchangeCycles;
                ++m_transactions;
            }
        };
        return m_avr.runUntil(m_avr.usToCycles(20000));
    }

    // Sends a request and runs until `answerBytes` have been written; false after 50 ms.
    bool ask(const std::vector<std::uint8_t>& request, std::size_t answerBytes)
    {
        m_bytes.clear();
        m_writes.clear();
        m_transactions = 0;
        m_busCycles = 0;
        m_sentAt = m_avr.cycle();
        for (std::uint8_t byte : request)
            m_avr.sendToBoard(byte);
        const std::uint64_t limit = m_sentAt + m_avr.usToCycles(50000);
        while (m_writes.size() < answerBytes && m_avr.cycle() < limit) {
            if (!m_avr.runUntil(m_avr.cycle() + 64))
                return false;
        }
        return m_writes.size() >= answerBytes;
    }

    // Four DualShock 2s behind a multitap in the socket.
    void plugMultitap()
    {
        auto multitap = std::make_unique<MultitapModel>();
        for (int slot = 0; slot < MultitapModel::kSlots; ++slot)
            multitap->setPad(slot, std::make_unique<PadModel>(defaultReport()));
        m_pad.setMultitap(std::move(multitap));
    }
    // The transactions of the latest request, ATT low each.
    int transactions() const { return m_transactions; }
    double busUs() const { return m_avr.cyclesToUs(m_busCycles); }

    void idle(double us) { m_avr.runUntil(m_avr.cycle() + m_avr.usToCycles(us)); }

    AvrBoard& avr() { return m_avr; }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    // From the request's stop bit to the answer's last stop bit, in simulated microseconds.
    double answerUs() const
    {
        return m_avr.cyclesToUs(m_writes.back() + kSimByteCycles - (m_sentAt + kSimByteCycles));
    }
    double exchangeUs() const { return m_avr.cyclesToUs(m_exchangeCycles); }

private:
    PadModel m_pad{defaultReport()};
    AvrBoard m_avr{m_pad};
    std::vector<std::uint8_t> m_bytes;
    std::vector<std::uint64_t> m_writes;
    std::uint64_t m_sentAt = 0;
    std::uint64_t m_selectedAt = 0;
    std::uint64_t m_exchangeCycles = 0;
    std::uint64_t m_busCycles = 0;
    int m_transactions = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double maximum(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// A real board's exchange of 21 bytes at `hz`: each byte's 8 clocks, the pad's ACK about 3 us
// after it, the firmware's 10 us pause; 10 us after ATT falls and 20 us after it rises.
double realExchangeUs(double hz)
{
    return 21 * (8e6 / hz) + 20 * (3 + 10) + 10 + 20;
}

} // namespace

void fullPollFigures(const QString& firmware, int polls)
{
    Rig rig;
    if (!rig.load(firmware))
        return;
    // Mode: analogue locked, pressure on; answered with the 5-byte pad info.
    if (!rig.ask({REQ_MODE, PAD_MODE_ANALOGUE_LOCKED, 1}, kFrameBytes + ANSWER_MODE_SIZE) ||
        rig.bytes()[3] != 0x79) {
        std::fprintf(stderr, "the pad did not come up with pressure\n");
        return;
    }
    std::printf("Full polls with pressure (%d answer bytes) at 57,142.9 baud, %d per clock, "
                "simulated time, microseconds:\n\n",
                kAnswerBytes, polls);
    std::printf("| Bus clock | answer, median | max | wire time of its bytes (simavr's 11 bits) | "
                "pad exchange (ATT low, simulated) | wire + exchange | answer within it by | "
                "real board, estimated: wire (10 bits) + exchange |\n"
                "|---|---|---|---|---|---|---|---|\n");
    static constexpr double kClocksHz[PAD_CLOCK_COUNT] = {62500, 125000, 250000, 500000};
    for (int clock = 0; clock < PAD_CLOCK_COUNT; ++clock) {
        if (!rig.ask({REQ_BUS_CLOCK, std::uint8_t(clock)}, kFrameBytes + ANSWER_BUS_CLOCK_SIZE) ||
            rig.bytes()[3] != clock)
            continue; // not a clock this board can make
        std::vector<double> answers;
        std::vector<double> exchanges;
        for (int i = 0; i < polls; ++i) {
            rig.idle(2000 + 37 * (i % 53));
            if (!rig.ask({REQ_FULL_POLL}, kAnswerBytes) || rig.bytes()[3] != 0) {
                std::fprintf(stderr, "full poll %d at clock %d failed:", i, clock);
                for (std::uint8_t byte : rig.bytes())
                    std::fprintf(stderr, " %02x", byte);
                std::fprintf(stderr, "\n");
                return;
            }
            answers.push_back(rig.answerUs());
            exchanges.push_back(rig.exchangeUs());
        }
        const double wireUs = kAnswerBytes * 11 * 1e6 / kLineBaud;
        const double exchangeUs = median(exchanges);
        const double realUs =
            kAnswerBytes * 10 * 1e6 / kLineBaud + realExchangeUs(kClocksHz[clock]);
        const double budgetUs = wireUs + exchangeUs;
        std::printf("| %.1f kHz | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.0f |\n",
                    kClocksHz[clock] / 1e3, median(answers), maximum(answers), wireUs, exchangeUs,
                    budgetUs, budgetUs - maximum(answers), realUs);
    }
    std::printf("\n");
}

void multitapPollFigures(const QString& firmware, int polls)
{
    Rig rig;
    rig.plugMultitap();
    if (!rig.load(firmware))
        return;
    // The tap poll's frame: the bus result, 0x80, 0x5A and 8 bytes of each slot. A slot poll's:
    // the slot, the bus result, an analogue pad's ID, 0x5A and 6 data bytes.
    constexpr int kTapBytes = ANSWER_FRAME_HEADER + 1 + 2 + SLOT_COUNT * SLOT_BYTES + 1;
    constexpr int kSlotBytes = ANSWER_FRAME_HEADER + 2 + 2 + 6 + 1;
    std::vector<std::uint8_t> fourSlots;
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
        fourSlots.insert(fourSlots.end(), {REQ_SLOT_POLL, std::uint8_t(slot)});
    // Each slot's pad is configured at its first poll.
    for (int i = 0; i < 2; ++i)
        rig.ask(fourSlots, SLOT_COUNT * kSlotBytes);
    struct Way {
        const char* name;
        std::vector<std::uint8_t> request;
        int answerBytes;
    };
    const Way ways[] = {
        {"tap poll `t`: the long answer, 4 slots of 8 bytes", {REQ_TAP_POLL}, kTapBytes},
        {"four slot polls `p 0` to `p 3` in one write, each pad whole", fourSlots,
         SLOT_COUNT * kSlotBytes},
    };
    std::printf("A multitap with four DualShock 2s (analog), %d polls each way, 125 kHz; times "
                "in simulated microseconds:\n\n",
                polls);
    std::printf("| Poll of all four slots | request + answer bytes | wire time at 10 bits, "
                "57,600 baud | wire time as simavr counts (11 bits, 57,142.9) | answer, median | "
                "max | bus transactions | bus time (ATT low, simulated) |\n"
                "|---|---|---|---|---|---|---|---|\n");
    for (const Way& way : ways) {
        std::vector<double> answers;
        std::vector<double> bus;
        int transactions = 0;
        for (int i = 0; i < polls; ++i) {
            rig.idle(2000 + 37 * (i % 53));
            if (!rig.ask(way.request, std::size_t(way.answerBytes))) {
                std::fprintf(stderr, "%s: poll %d failed\n", way.name, i);
                return;
            }
            answers.push_back(rig.answerUs());
            bus.push_back(rig.busUs());
            transactions = rig.transactions();
        }
        const int bytes = int(way.request.size()) + way.answerBytes;
        std::printf("| %s | %d | %.1f | %.1f | %.1f | %.1f | %d | %.1f |\n", way.name, bytes,
                    bytes * 10 * 1e6 / 57600, bytes * 11 * 1e6 / kLineBaud, median(answers),
                    maximum(answers), transactions, median(bus));
    }
    std::printf("\n");
}
