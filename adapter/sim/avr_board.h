// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

struct avr_t;
struct avr_irq_t;
class PadModel;

// An ATmega328P running the adapter's firmware at the board's clock, whatever the firmware was
// built for, with the pad model on its SPI pins (ATT on PB2) and its UART0 reachable as bytes in
// and out. Runs only when told to, up to a given cycle, so the caller decides how simulated time
// relates to real time.
class AvrBoard
{
public:
    // The crystal of the Uno, the Nano and the 5 V Pro Mini; the 3.3 V Pro Mini has 8 MHz.
    static constexpr std::uint32_t kDefaultFrequency = 16000000;

    explicit AvrBoard(PadModel& pad, std::uint32_t frequency = kDefaultFrequency);
    ~AvrBoard();
    AvrBoard(const AvrBoard&) = delete;
    AvrBoard& operator=(const AvrBoard&) = delete;

    // Reads the ELF and makes the core. False with errorString() set on failure. An empty path
    // makes a board whose application flash is erased.
    bool load(const QString& elfPath);
    // After load(): writes an Intel hex boot loader into the boot section it fits and makes that
    // section's start the reset vector (BOOTRST), then resets the board as its RESET pin would,
    // so that the boot loader waits for a host. Flash written by the boot loader stays across
    // every later reset. False with errorString() set on failure.
    bool loadBootLoader(const QString& hexPath);
    bool hasBootLoader() const { return m_bootStart != 0; }
    // RESET pulled low and released, as an Arduino's DTR circuit does when a program opens the
    // port: MCUSR says EXTRF, which a boot loader takes as the cue to wait for a host.
    void resetFromPin();
    // The rate UART0's registers give now, in baud.
    double uartBaud() const;
    QString errorString() const { return m_error; }

    // Runs instructions until the cycle count reaches target (a sleeping core may pass it by
    // one jump to its next event). False when the core has stopped for good, or when the
    // firmware has set up its SPI or UART0 otherwise than the pad and the host need: the first
    // byte exchanged on a wrong bus or line stops the board, with stopReason() saying why.
    bool runUntil(std::uint64_t target);
    std::uint64_t cycle() const;
    QString stopReason() const;

    // The firmware has switched its receiver on: bytes sent before are lost, as on a real board.
    bool receiverEnabled() const;
    // A byte on the line into the board. Queued while the UART's input FIFO is full.
    void sendToBoard(std::uint8_t byte);
    // Called with each byte the firmware writes to UDR0 and the cycle it was written at.
    std::function<void(std::uint8_t byte, std::uint64_t cycle)> onByteFromBoard;
    // Called when ATT falls (true) and rises (false), with the cycle.
    std::function<void(bool selected, std::uint64_t cycle)> onAttention;
    // Called with each byte on the pad's bus: what the firmware sent, what the pad answered.
    std::function<void(std::uint8_t sent, std::uint8_t reply)> onBusByte;
    // The pad's ACK this many microseconds after each byte it acknowledges, a slow pad's or a
    // wireless receiver's; nothing: a quick pad's few, which simavr delivers before the firmware
    // sees its SPI's flag for the byte.
    void setAckDelayUs(std::optional<std::uint32_t> delay) { m_ackDelayUs = delay; }

    std::uint32_t frequency() const { return m_frequency; }
    std::uint64_t usToCycles(double us) const { return std::uint64_t(us * (m_frequency / 1e6)); }
    double cyclesToUs(std::uint64_t cycles) const { return double(cycles) / (m_frequency / 1e6); }

private:
    static void onUartOutput(avr_irq_t* irq, std::uint32_t value, void* param);
    static void onUartXon(avr_irq_t* irq, std::uint32_t value, void* param);
    static void onUartXoff(avr_irq_t* irq, std::uint32_t value, void* param);
    static void onSpiOutput(avr_irq_t* irq, std::uint32_t value, void* param);
    static void onChipSelect(avr_irq_t* irq, std::uint32_t value, void* param);
    static std::uint64_t onAckFalls(avr_t* avr, std::uint64_t when, void* param);
    static std::uint64_t onAckRises(avr_t* avr, std::uint64_t when, void* param);
    void feedBoard();
    bool lineSettingsHold();
    void quietUart();
    void noteResets();
    void followWatchdogPrescaler();

    PadModel& m_pad;
    std::uint32_t m_frequency;
    avr_t* m_avr = nullptr;
    avr_irq_t* m_uartInput = nullptr;
    avr_irq_t* m_spiInput = nullptr;
    avr_irq_t* m_ack = nullptr; // PD2, driven by the pad
    std::deque<std::uint8_t> m_toBoard;
    bool m_xon = true;
    QString m_error;
    QString m_fault; // the bus or line settings a real pad or host could not work with
    std::uint32_t m_bootStart = 0;
    // simavr counts cycles from 0 again at every reset; cycle() goes on across them.
    std::uint64_t m_cyclesBeforeReset = 0;
    std::uint64_t m_lastCoreCycle = 0;
    std::uint8_t m_watchdogPrescaler = 0;
    std::optional<std::uint32_t> m_ackDelayUs;
};
