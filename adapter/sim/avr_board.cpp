// SPDX-License-Identifier: MIT
#include "avr_board.h"

#include "pad_model.h"

#include <avr_ioport.h>
#include <avr_spi.h>
#include <avr_uart.h>
#include <sim_avr.h>
#include <sim_elf.h>
#include <sim_io.h>
#include <sim_irq.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace
{

constexpr char uartName = '0';
constexpr int spiIndex = 0;
constexpr int ucsr0b = 0xc1;
constexpr int rxen0 = 4;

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

AvrBoard::AvrBoard(PadModel& pad) : m_pad(pad) {}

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
    if (elf_read_firmware(path.constData(), &firmware) != 0) {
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
    firmware.frequency = frequency;
    avr_load_firmware(m_avr, &firmware);
    m_avr->frequency = frequency;
    releaseFirmware(firmware);

    // Each status read would otherwise sleep a microsecond of real time.
    std::uint32_t flags = 0;
    avr_ioctl(m_avr, AVR_IOCTL_UART_GET_FLAGS(uartName), &flags);
    flags &= ~std::uint32_t(AVR_UART_FLAG_POLL_SLEEP | AVR_UART_FLAG_STDIO);
    avr_ioctl(m_avr, AVR_IOCTL_UART_SET_FLAGS(uartName), &flags);

    m_uartInput = avr_io_getirq(m_avr, AVR_IOCTL_UART_GETIRQ(uartName), UART_IRQ_INPUT);
    avr_irq_register_notify(avr_io_getirq(m_avr, AVR_IOCTL_UART_GETIRQ(uartName), UART_IRQ_OUTPUT),
                            onUartOutput, this);
    avr_irq_register_notify(avr_io_getirq(m_avr, AVR_IOCTL_UART_GETIRQ(uartName), UART_IRQ_OUT_XON),
                            onUartXon, this);
    avr_irq_register_notify(
        avr_io_getirq(m_avr, AVR_IOCTL_UART_GETIRQ(uartName), UART_IRQ_OUT_XOFF), onUartXoff, this);
    m_spiInput = avr_io_getirq(m_avr, AVR_IOCTL_SPI_GETIRQ(spiIndex), SPI_IRQ_INPUT);
    avr_irq_register_notify(avr_io_getirq(m_avr, AVR_IOCTL_SPI_GETIRQ(spiIndex), SPI_IRQ_OUTPUT),
                            onSpiOutput, this);
    avr_irq_register_notify(avr_io_getirq(m_avr, AVR_IOCTL_IOPORT_GETIRQ('B'), IOPORT_IRQ_PIN2),
                            onChipSelect, this);
    if (!m_uartInput || !m_spiInput) {
        m_error = QStringLiteral("the simulated chip has no UART0 or SPI");
        return false;
    }
    return true;
}

bool AvrBoard::runUntil(std::uint64_t target)
{
    while (m_avr->cycle < target) {
        const int state = avr_run(m_avr);
        if (state == cpu_Done || state == cpu_Crashed)
            return false;
    }
    return true;
}

std::uint64_t AvrBoard::cycle() const
{
    return m_avr ? m_avr->cycle : 0;
}

QString AvrBoard::stopReason() const
{
    if (!m_avr)
        return QStringLiteral("not loaded");
    if (m_avr->state == cpu_Crashed)
        return QStringLiteral("the firmware crashed at pc 0x%1").arg(m_avr->pc, 0, 16);
    if (m_avr->state == cpu_Done)
        return QStringLiteral("the firmware stopped (sleep with interrupts off) at pc 0x%1")
            .arg(m_avr->pc, 0, 16);
    return {};
}

bool AvrBoard::receiverEnabled() const
{
    return m_avr && (m_avr->data[ucsr0b] & (1u << rxen0)) != 0;
}

void AvrBoard::sendToBoard(std::uint8_t byte)
{
    m_toBoard.push_back(byte);
    feedBoard();
}

void AvrBoard::feedBoard()
{
    while (m_xon && !m_toBoard.empty()) {
        const std::uint8_t byte = m_toBoard.front();
        m_toBoard.pop_front();
        avr_raise_irq(m_uartInput, byte);
    }
}

void AvrBoard::onUartOutput(avr_irq_t*, std::uint32_t value, void* param)
{
    auto* self = static_cast<AvrBoard*>(param);
    if (self->onByteFromBoard)
        self->onByteFromBoard(std::uint8_t(value), self->m_avr->cycle);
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
    // Raised inside the callback, the reply is what the firmware then reads from SPDR.
    avr_raise_irq(self->m_spiInput, self->m_pad.exchange(std::uint8_t(value)));
}

void AvrBoard::onChipSelect(avr_irq_t*, std::uint32_t value, void* param)
{
    auto* self = static_cast<AvrBoard*>(param);
    if (value == 0)
        self->m_pad.select();
    else
        self->m_pad.deselect();
}
