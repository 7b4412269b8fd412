// SPDX-License-Identifier: MIT
// Figures of the simulated adapter for docs/adapter.md: how long the firmware takes to answer a
// poll, in simulated time, and how fast the simulation runs against real time. Not a test: it
// asserts nothing and prints a table.
//   psxpad-adapter-figures [FIRMWARE.elf] [POLLS]
// The last figures come from the psxpad-adapter-sim program beside it, through its port.

#include "avr_board.h"
#include "full_poll.h"
#include "paced_clock.h"
#include "pad_model.h"
#include "through_the_port.h"

#include "monotonic_clock.h"
#include "receive_state.h"
#include "sim_options.h"

#include <QCoreApplication>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace
{

// simavr counts 11 bits a byte at any setting, a real UART 10 at 8N1: 35 * 8 cycles a bit at
// U2X=1, UBRR=34.
constexpr std::uint64_t kCyclesPerBit = 35 * 8;
constexpr std::uint64_t kSimByteCycles = 11 * kCyclesPerBit;
constexpr std::uint64_t kLineByteCycles = 10 * kCyclesPerBit;
constexpr double kWireFloorUs = 9 * 10 * 1e6 / 57600; // poll and answer at exactly 57600 baud

struct Stats {
    double median = 0;
    double max = 0;
};

Stats stats(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.back()};
}

double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Board {
    PadModel pad{defaultReport()};
    AvrBoard avr{pad};
    std::vector<std::uint64_t> writes; // cycles of the bytes the firmware wrote

    bool load(const QString& elf)
    {
        if (!avr.load(elf)) {
            std::fprintf(stderr, "%s\n", qPrintable(avr.errorString()));
            return false;
        }
        avr.onByteFromBoard = [this](std::uint8_t, std::uint64_t cycle) {
            writes.push_back(cycle);
        };
        // Past start-up and the pad's switch to analogue.
        return avr.runUntil(avr.usToCycles(20000));
    }

    // One poll sent at the current cycle; false if the answer did not come within 20 ms.
    bool poll(std::uint64_t& sent, std::uint64_t& first, std::uint64_t& last)
    {
        writes.clear();
        sent = avr.cycle();
        avr.sendToBoard(kPollRequest);
        const std::uint64_t limit = sent + avr.usToCycles(20000);
        while (writes.size() < 8 && avr.cycle() < limit) {
            if (!avr.runUntil(avr.cycle() + 64))
                return false;
        }
        if (writes.size() < 8)
            return false;
        first = writes.front();
        last = writes.back();
        return true;
    }
};

void latency(const QString& elf, int polls)
{
    Board board;
    if (!board.load(elf))
        return;
    std::vector<double> firmware, simLine, realLine, exchange;
    for (int i = 0; i < polls; ++i) {
        // Polls land at every phase of the idle firmware.
        board.avr.runUntil(board.avr.cycle() + board.avr.usToCycles(2000 + 37 * (i % 53)));
        std::uint64_t sent = 0, first = 0, last = 0;
        if (!board.poll(sent, first, last)) {
            std::fprintf(stderr, "poll %d went unanswered\n", i);
            return;
        }
        const std::uint64_t stopBit = sent + kSimByteCycles; // the firmware sees the byte here
        firmware.push_back(board.avr.cyclesToUs(first - stopBit));
        simLine.push_back(board.avr.cyclesToUs(last + kSimByteCycles - stopBit));
        const double real = board.avr.cyclesToUs(first + 8 * kLineByteCycles - stopBit);
        realLine.push_back(real);
        exchange.push_back(real + board.avr.cyclesToUs(kLineByteCycles));
    }
    const auto row = [](const char* what, const std::vector<double>& values) {
        const Stats s = stats(values);
        std::printf("| %s | %.1f | %.1f |\n", what, s.median, s.max);
    };
    std::printf("Answer times over %d polls, simulated time, microseconds:\n\n", polls);
    std::printf("| From the poll's stop bit to | median | max |\n|---|---|---|\n");
    row("the first answer byte written (firmware and controller bus)", firmware);
    row("the answer's last stop bit, simavr's 11-bit bytes", simLine);
    row("the answer's last stop bit, 10-bit bytes as on the wire", realLine);
    std::printf("\n| Poll and answer on the wire, start bit to last stop bit | median | max |\n"
                "|---|---|---|\n");
    row("10-bit bytes at 57,142.9 baud", exchange);
    std::printf("| floor: 9 bytes at exactly 57,600 baud | %.1f | |\n\n", kWireFloorUs);
}

// Runs `simulatedUs` of the board as fast as it goes, polling every `pollEveryUs` (0: never).
void unpaced(const QString& elf, const char* what, double simulatedUs, double pollEveryUs)
{
    Board board;
    if (!board.load(elf))
        return;
    const std::uint64_t end = board.avr.cycle() + board.avr.usToCycles(simulatedUs);
    const qint64 startUs = monotonicUs();
    std::uint64_t next = board.avr.cycle();
    while (board.avr.cycle() < end) {
        if (pollEveryUs > 0 && board.avr.cycle() >= next) {
            board.avr.sendToBoard(kPollRequest);
            next += board.avr.usToCycles(pollEveryUs);
        }
        board.avr.runUntil(std::min(end, board.avr.cycle() + board.avr.usToCycles(100)));
    }
    const double realUs = double(monotonicUs() - startUs);
    std::printf("| %s, unpaced | %.1f x | | |\n", what, simulatedUs / realUs);
}

// The same pacing as the simulated adapter: how far simulated time runs ahead of real time, and
// what it costs the host.
void paced(const QString& elf, const char* what, double seconds, double pollEveryUs)
{
    Board board;
    if (!board.load(elf))
        return;
    PacedClock clock;
    const qint64 startUs = monotonicUs();
    const double startCpu = cpuSeconds();
    clock.start(startUs, board.avr.cycle());
    const std::uint64_t startCycle = board.avr.cycle();
    std::uint64_t next = board.avr.cycle();
    double aheadMaxUs = 0;
    const timespec idle{0, 250000};
    while (monotonicUs() - startUs < qint64(seconds * 1e6)) {
        const std::uint64_t target = clock.targetCycle(monotonicUs(), board.avr.cycle());
        board.avr.runUntil(std::min(target, board.avr.cycle() + board.avr.usToCycles(2000)));
        const double simUs = board.avr.cyclesToUs(board.avr.cycle() - startCycle);
        aheadMaxUs = std::max(aheadMaxUs, simUs - double(monotonicUs() - startUs));
        if (pollEveryUs > 0 && board.avr.cycle() >= next) {
            board.avr.sendToBoard(kPollRequest);
            next += board.avr.usToCycles(pollEveryUs);
        }
        if (board.avr.cycle() >= clock.targetCycle(monotonicUs(), board.avr.cycle()))
            ::nanosleep(&idle, nullptr);
    }
    const double realUs = double(monotonicUs() - startUs);
    const double simUs = board.avr.cyclesToUs(board.avr.cycle() - startCycle);
    std::printf("| %s, paced | %.4f x | %.0f us | %.1f %% |\n", what, simUs / realUs, aheadMaxUs,
                100 * (cpuSeconds() - startCpu) / (realUs / 1e6));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString elf = args.size() > 1 ? args[1] : QStringLiteral(PSXPAD_ADAPTER_BUILT_FIRMWARE);
    const int polls = args.size() > 2 ? args[2].toInt() : 1000;

    latency(elf, polls);
    fullPollFigures(elf, polls / 5);
    std::printf("| Simulation speed | against real time | ahead of real time at most | host CPU |\n"
                "|---|---|---|---|\n");
    unpaced(elf, "idle firmware (sleeping)", 10e6, 0);
    unpaced(elf, "polls back to back (every 3 ms)", 5e6, 3000);
    paced(elf, "idle firmware", 3, 0);
    paced(elf, "a poll every 100 ms", 3, 100000);
    paced(elf, "polls back to back (every 3 ms)", 3, 3000);
    std::printf("\n| The simulated adapter program | median | max |\n|---|---|---|\n");
    throughThePort(QStringLiteral(PSXPAD_ADAPTER_SIM), elf, polls / 5);
    // Last: docs/adapter.md's check reads the tables of simulated time up to the simulation's
    // speed; this one, with its byte counts, is quoted in docs/performance.md.
    std::printf("\n");
    multitapPollFigures(elf, polls / 5);
    return 0;
}
