// SPDX-License-Identifier: MIT
#include "avr_board.h"

#include "boot_section.h"
#include "bus_check.h"
#include "intel_hex.h"
#include "pad_model.h"

#include <avr_ioport.h>
#include <avr_spi.h>
#include <avr_uart.h>
#include <avr_watchdog.h>
#include <sim_avr.h>
#include <sim_cycle_timers.h>
#include <sim_elf.h>
#include <sim_io.h>
#include <sim_irq.h>

#include <QFile>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

constexpr char kUartName = '0';
constexpr int kSpiIndex = 0;
// Data-space addresses of the registers the board reads.
constexpr int kSpcr = 0x4c;
constexpr int kSpsr = 0x4d;
constexpr int kUcsr0a = 0xc0;
constexpr int kUcsr0b = 0xc1;
constexpr int kUcsr0c = 0xc2;
constexpr int kUbrr0l = 0xc4;
constexpr int kUbrr0h = 0xc5;
constexpr int kRxen0 = 4;
constexpr int kU2x0 = 1;
constexpr int kMcusr = 0x54;
constexpr int kExtrf = 1;
constexpr int kWdtcsr = 0x60;
constexpr int kWde = 3;
constexpr int kWdie = 6;
constexpr std::uint8_t kWdpMask = 0x27; // WDP3 (bit 5), WDP2..0
constexpr int kAckPin = 2;              // PD2

// A pad pulls ACK low a few microseconds after each byte it acknowledges, for a few more.
constexpr std::uint32_t kAckDelayUs = 3;
constexpr std::uint32_t kAckLowUs = 3;

// The library's messages would mix with the port line on stdout; only its errors are worth
// showing, and on stderr.
void quietLogger(avr_t*, const int level, const char* format, va_list args)
{
    if (level > LOG_ERROR)
        return;
    std::fputs("simavr: ", stderr);
    std::vfprintf(stderr, format, args);
}

// The library would sleep in real time here; pacing is the caller's.
void noSleep(avr_t*, avr_cycle_count_t) {}

// The core has copied what it needs; the reader's buffers are the caller's to free.
void releaseFirmware(elf_firmware_t& firmware)
{
    std::free(firmware.flash);
    std::free(firmware.eeprom);
    std::free(firmware.fuse);
    std::free(firmware.lockbits);
    for (std::uint32_t i = 0; i < firmware.symbolcount; ++i)
        std::free(firmware.symbol[i]);
    std::free(firmware.symbol);
    firmware = elf_firmware_t{};
}

} // namespace

AvrBoard::AvrBoard(PadModel& pad, std::uint32_t frequency) : m_pad(pad), m_frequency(frequency) {}

AvrBoard::~AvrBoard()
{
    if (m_avr) {
        avr_terminate(m_avr);
        std::free(m_avr);
    }
}

bool AvrBoard::load(const QString& elfPath)
{
    avr_global_logger_set(quietLogger);
    elf_firmware_t firmware{};
    const QByteArray path = elfPath.toLocal8Bit();
    if (!elfPath.isEmpty() && elf_read_firmware(path.constData(), &firmware) != 0) {
        m_error = QStringLiteral("cannot read the firmware %1").arg(elfPath);
        return false;
    }
    // The board is what it is, whatever the image was built for.
    m_avr = avr_make_mcu_by_name("atmega328p");
    if (!m_avr) {
        releaseFirmware(firmware);
        m_error = QStringLiteral("this simavr has no ATmega328P");
        return false;
    }
    avr_init(m_avr);
    m_avr->sleep = noSleep;
    firmware.frequency = m_frequency;
    if (!elfPath.isEmpty())
        avr_load_firmware(m_avr, &firmware);
    m_avr->frequency = m_frequency;
    releaseFirmware(firmware);

    quietUart();

    m_uartInput = avr_io_getirq(m_avr, AVR_IOCTL_UART_GETIRQ(kUartName), UART_IRQ_INPUT);
    avr_irq_register_notify(avr_io_getirq(m_avr, AVR_IOCTL_UART_GETIRQ(kUartName), UART_IRQ_OUTPUT),
                            onUartOutput, this);
    avr_irq_register_notify(
        avr_io_getirq(m_avr, AVR_IOCTL_UART_GETIRQ(kUartName), UART_IRQ_OUT_XON), onUartXon, this);
    avr_irq_register_notify(
        avr_io_getirq(m_avr, AVR_IOCTL_UART_GETIRQ(kUartName), UART_IRQ_OUT_XOFF), onUartXoff,
        this);
    m_spiInput = avr_io_getirq(m_avr, AVR_IOCTL_SPI_GETIRQ(kSpiIndex), SPI_IRQ_INPUT);
    avr_irq_register_notify(avr_io_getirq(m_avr, AVR_IOCTL_SPI_GETIRQ(kSpiIndex), SPI_IRQ_OUTPUT),
                            onSpiOutput, this);
    avr_irq_register_notify(avr_io_getirq(m_avr, AVR_IOCTL_IOPORT_GETIRQ('B'), IOPORT_IRQ_PIN2),
                            onChipSelect, this);
    m_ack = avr_io_getirq(m_avr, AVR_IOCTL_IOPORT_GETIRQ('D'), kAckPin);
    // Released, the line sits at the pull-up's level; the first pulse is then a falling edge.
    if (m_ack)
        avr_raise_irq(m_ack, 1);
    if (!m_uartInput || !m_spiInput || !m_ack) {
        m_error = QStringLiteral("the simulated chip has no UART0 or SPI");
        return false;
    }
    return true;
}

void AvrBoard::quietUart()
{
    // Each status read would otherwise sleep a microsecond of real time.
    std::uint32_t flags = 0;
    avr_ioctl(m_avr, AVR_IOCTL_UART_GET_FLAGS(kUartName), &flags);
    flags &= ~std::uint32_t(AVR_UART_FLAG_POLL_SLEEP | AVR_UART_FLAG_STDIO);
    avr_ioctl(m_avr, AVR_IOCTL_UART_SET_FLAGS(kUartName), &flags);
}

bool AvrBoard::loadBootLoader(const QString& hexPath)
{
    QFile file(hexPath);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error =
            QStringLiteral("cannot read the boot loader %1: %2").arg(hexPath, file.errorString());
        return false;
    }
    QString why;
    const std::optional<std::vector<HexRecord>> records = parseIntelHex(file.readAll(), &why);
    if (!records) {
        m_error = QStringLiteral("%1 is not an Intel hex file: %2").arg(hexPath, why);
        return false;
    }
    std::uint32_t lowest = UINT32_MAX;
    std::uint32_t end = 0;
    for (const HexRecord& record : *records) {
        lowest = std::min(lowest, record.address);
        end = std::max(end, record.address + std::uint32_t(record.bytes.size()));
    }
    const std::optional<BootSection> section =
        bootSectionFor(records->empty() ? 0 : lowest, end, m_avr->flashend + 1, &why);
    if (!section) {
        m_error = QStringLiteral("%1: %2").arg(hexPath, why);
        return false;
    }
    for (const HexRecord& record : *records)
        std::memcpy(m_avr->flash + record.address, record.bytes.constData(),
                    std::size_t(record.bytes.size()));
    m_bootStart = section->start;
    m_avr->reset_pc = section->start;
    m_avr->codeend = m_avr->flashend;
    resetFromPin();
    return true;
}

void AvrBoard::resetFromPin()
{
    noteResets();
    m_pad.releasedByReset();
    const std::uint64_t before = m_avr->cycle;
    avr_reset(m_avr);
    if (m_avr->cycle < before)
        m_cyclesBeforeReset += before - m_avr->cycle;
    m_lastCoreCycle = m_avr->cycle;
    m_avr->data[kMcusr] |= 1u << kExtrf;
    quietUart();
    // What was on its way into the chip is lost with the reset.
    m_toBoard.clear();
    m_xon = true;
}

void AvrBoard::noteResets()
{
    // A reset from inside avr_run (the watchdog's) may start simavr's count of cycles again;
    // cycle() goes on from where it was.
    if (m_avr->cycle < m_lastCoreCycle) {
        m_cyclesBeforeReset += m_lastCoreCycle;
        m_pad.releasedByReset();
        quietUart();
        m_toBoard.clear();
        m_xon = true;
    }
    m_lastCoreCycle = m_avr->cycle;
}

void AvrBoard::followWatchdogPrescaler()
{
    // simavr 1.6 works out a new watchdog period when the prescaler changes but keeps the timer
    // of the old one running: a boot loader that shortens 1 s to 16 ms to reset at once would
    // wait the whole second. Restarting the count, as a wdr does, applies the new period.
    const std::uint8_t wdtcsr = m_avr->data[kWdtcsr];
    const std::uint8_t prescaler = wdtcsr & kWdpMask;
    if (prescaler == m_watchdogPrescaler)
        return;
    m_watchdogPrescaler = prescaler;
    if (wdtcsr & ((1u << kWde) | (1u << kWdie)))
        avr_ioctl(m_avr, AVR_IOCTL_WATCHDOG_RESET, nullptr);
}

bool AvrBoard::runUntil(std::uint64_t target)
{
    while (m_fault.isEmpty() && cycle() < target) {
        const int state = avr_run(m_avr);
        noteResets();
        followWatchdogPrescaler();
        if (state == cpu_Done || state == cpu_Crashed)
            return false;
    }
    return m_fault.isEmpty();
}

std::uint64_t AvrBoard::cycle() const
{
    return m_avr ? m_cyclesBeforeReset + m_avr->cycle : 0;
}

QString AvrBoard::stopReason() const
{
    if (!m_avr)
        return QStringLiteral("not loaded");
    if (!m_fault.isEmpty())
        return m_fault;
    if (m_avr->state == cpu_Crashed)
        return QStringLiteral("the firmware crashed at pc 0x%1").arg(m_avr->pc, 0, 16);
    if (m_avr->state == cpu_Done)
        return QStringLiteral("the firmware stopped (sleep with interrupts off) at pc 0x%1")
            .arg(m_avr->pc, 0, 16);
    return {};
}

bool AvrBoard::receiverEnabled() const
{
    return m_avr && (m_avr->data[kUcsr0b] & (1u << kRxen0)) != 0;
}

double AvrBoard::uartBaud() const
{
    const std::uint8_t* io = m_avr->data;
    const unsigned ubrr = unsigned(io[kUbrr0h] & 0x0f) << 8 | io[kUbrr0l];
    const double perBit = (io[kUcsr0a] & (1u << kU2x0)) ? 8.0 : 16.0;
    return double(m_frequency) / (perBit * (ubrr + 1));
}

void AvrBoard::sendToBoard(std::uint8_t byte)
{
    m_toBoard.push_back(byte);
    feedBoard();
}

bool AvrBoard::lineSettingsHold()
{
    // A boot loader talks at its own rate; the line's speed model (line_speed.h) holds it to
    // the host's.
    if (hasBootLoader() && m_avr->pc >= m_bootStart)
        return true;
    if (m_fault.isEmpty()) {
        const std::uint8_t* io = m_avr->data;
        m_fault = uartFault({io[kUcsr0a], io[kUcsr0b], io[kUcsr0c],
                             std::uint16_t((io[kUbrr0h] & 0x0f) << 8 | io[kUbrr0l])},
                            m_frequency);
    }
    return m_fault.isEmpty();
}

void AvrBoard::feedBoard()
{
    // While a reset or a boot loader's jump has left the receiver off, bytes are lost.
    if (hasBootLoader() && !receiverEnabled())
        m_toBoard.clear();
    if (m_toBoard.empty() || !lineSettingsHold())
        return;
    while (m_xon && !m_toBoard.empty()) {
        const std::uint8_t byte = m_toBoard.front();
        m_toBoard.pop_front();
        avr_raise_irq(m_uartInput, byte);
    }
}

void AvrBoard::onUartOutput(avr_irq_t*, std::uint32_t value, void* param)
{
    auto* self = static_cast<AvrBoard*>(param);
    // A host at 57600 baud would read other bytes, or none.
    if (!self->lineSettingsHold())
        return;
    if (self->onByteFromBoard)
        self->onByteFromBoard(std::uint8_t(value), self->cycle());
}

void AvrBoard::onUartXon(avr_irq_t*, std::uint32_t, void* param)
{
    auto* self = static_cast<AvrBoard*>(param);
    self->m_xon = true;
    self->feedBoard();
}

void AvrBoard::onUartXoff(avr_irq_t*, std::uint32_t, void* param)
{
    static_cast<AvrBoard*>(param)->m_xon = false;
}

void AvrBoard::onSpiOutput(avr_irq_t*, std::uint32_t value, void* param)
{
    auto* self = static_cast<AvrBoard*>(param);
    if (self->m_fault.isEmpty())
        self->m_fault =
            spiFault({self->m_avr->data[kSpcr], self->m_avr->data[kSpsr]}, self->m_frequency);
    // A pad on a bus set up otherwise would see other bits, or none; it is not asked.
    std::uint8_t reply = 0xff;
    if (self->m_fault.isEmpty()) {
        self->m_pad.setBusClockHz(
            spiClockHz({self->m_avr->data[kSpcr], self->m_avr->data[kSpsr]}, self->m_frequency));
        reply = self->m_pad.exchange(std::uint8_t(value));
        if (self->m_pad.acknowledged())
            avr_cycle_timer_register_usec(self->m_avr,
                                          self->m_ackDelayUs ? *self->m_ackDelayUs : kAckDelayUs,
                                          onAckFalls, self);
        if (self->onBusByte)
            self->onBusByte(std::uint8_t(value), reply);
    }
    // Raised inside the callback, the reply is what the firmware then reads from SPDR.
    avr_raise_irq(self->m_spiInput, reply);
}

std::uint64_t AvrBoard::onAckFalls(avr_t* avr, std::uint64_t, void* param)
{
    auto* self = static_cast<AvrBoard*>(param);
    avr_raise_irq(self->m_ack, 0);
    avr_cycle_timer_register_usec(avr, kAckLowUs, onAckRises, self);
    return 0;
}

std::uint64_t AvrBoard::onAckRises(avr_t*, std::uint64_t, void* param)
{
    avr_raise_irq(static_cast<AvrBoard*>(param)->m_ack, 1);
    return 0;
}

void AvrBoard::onChipSelect(avr_irq_t*, std::uint32_t value, void* param)
{
    auto* self = static_cast<AvrBoard*>(param);
    if (value == 0) {
        self->m_pad.select();
    } else {
        self->m_pad.deselect();
        // A real pad's answer would be lost past the bytes the host read.
        if (const auto cut = self->m_pad.cutShort(); cut && self->m_fault.isEmpty())
            self->m_fault = QStringLiteral("the firmware raised ATT after %1 of the %2 bytes that "
                                           "the pad's ID 0x%3 announces, while the pad still "
                                           "acknowledged")
                                .arg(cut->clocked)
                                .arg(cut->announced)
                                .arg(cut->id, 2, 16, QChar(u'0'));
    }
    if (self->onAttention)
        self->onAttention(value == 0, self->m_avr->cycle);
}
