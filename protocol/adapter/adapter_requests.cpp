// SPDX-License-Identifier: MIT
#include "adapter_requests.h"

#include "adapter_commands.h"

namespace
{
QByteArray request(AdapterCommand command, std::initializer_list<std::uint8_t> arguments)
{
    Q_ASSERT(int(arguments.size()) == adapterCommandRow(command).arguments);
    QByteArray bytes(1, static_cast<char>(command));
    for (std::uint8_t a : arguments)
        bytes.append(static_cast<char>(a));
    return bytes;
}
} // namespace

int adapterArgumentCount(std::uint8_t command)
{
    const AdapterCommandRow* row = adapterCommandRow(command);
    return row ? row->arguments : -1;
}

QByteArray adapterRequest(AdapterCommand command)
{
    const AdapterCommandRow* row = adapterCommandRow(static_cast<std::uint8_t>(command));
    if (!row || row->arguments != 0)
        return {};
    return request(command, {});
}

QByteArray modeRequest(PadMode mode, bool pressure)
{
    // Pressure needs an analog mode: the adapter refuses the pair, so a digital request asks
    // for none.
    const bool withPressure = pressure && mode != PadMode::Digital;
    return request(AdapterCommand::Mode, {static_cast<std::uint8_t>(mode),
                                          static_cast<std::uint8_t>(withPressure ? 1 : 0)});
}

QByteArray motorsRequest(MotorState motors)
{
    return request(AdapterCommand::Motors,
                   {static_cast<std::uint8_t>(motors.small ? 1 : 0), motors.large});
}

QByteArray slotPollRequest(int slot)
{
    return request(AdapterCommand::SlotPoll, {static_cast<std::uint8_t>(slot)});
}

QByteArray slotInfoRequest(int slot)
{
    return request(AdapterCommand::SlotInfo, {static_cast<std::uint8_t>(slot)});
}

QByteArray slotModeRequest(int slot, PadMode mode, bool pressure)
{
    const QByteArray plain = modeRequest(mode, pressure);
    return request(AdapterCommand::SlotMode,
                   {static_cast<std::uint8_t>(slot), static_cast<std::uint8_t>(plain.at(1)),
                    static_cast<std::uint8_t>(plain.at(2))});
}

QByteArray slotMotorsRequest(int slot, MotorState motors)
{
    return request(AdapterCommand::SlotMotors,
                   {static_cast<std::uint8_t>(slot),
                    static_cast<std::uint8_t>(motors.small ? 1 : 0), motors.large});
}

QByteArray busClockRequest(BusClock clock)
{
    return request(AdapterCommand::BusClock, {static_cast<std::uint8_t>(clock)});
}

QByteArray syncRequest(std::uint8_t tag)
{
    return request(AdapterCommand::Sync, {tag});
}

int adapterTimeLimitMs(std::uint8_t command)
{
    const AdapterCommandRow* row = adapterCommandRow(command);
    return row ? row->timeLimitMs : kAnswerTimeLimitMs;
}
