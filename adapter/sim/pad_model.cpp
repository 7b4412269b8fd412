// SPDX-License-Identifier: MIT
#include "pad_model.h"

namespace
{

constexpr std::uint8_t address = 0x01;
constexpr std::uint8_t idle = 0xff; // DATA released: the pull-up reads as 1 bits
constexpr std::uint8_t ready = 0x5a;

constexpr std::uint8_t cmdPoll = 0x42;
constexpr std::uint8_t cmdConfig = 0x43;
constexpr std::uint8_t cmdSetMode = 0x44;
constexpr std::uint8_t cmdStatus = 0x45;
constexpr std::uint8_t cmdConstant1 = 0x46;
constexpr std::uint8_t cmdConstant2 = 0x47;
constexpr std::uint8_t cmdConstant3 = 0x4c;
constexpr std::uint8_t cmdMotorMap = 0x4d;
constexpr std::uint8_t cmdNativeMode = 0x4f;

// Data bytes of a transaction start after address, ID and 0x5A.
constexpr int headerLength = 3;

} // namespace

PadModel::PadModel(const QByteArray& report)
    : m_report(report.size() == 8 ? report : QByteArray(8, char(0xff)))
{
}

bool PadModel::setReport(const QByteArray& report)
{
    if (report.size() != 8)
        return false;
    m_report = report;
    return true;
}

void PadModel::setConnected(bool connected)
{
    if (connected && !m_connected)
        resetToDigital();
    m_connected = connected;
}

void PadModel::resetToDigital()
{
    m_analogue = false;
    m_config = false;
}

void PadModel::select()
{
    m_selected = true;
    m_received.clear();
}

std::uint8_t PadModel::exchange(std::uint8_t command)
{
    const std::uint8_t out = m_selected ? reply() : idle;
    if (m_selected && m_received.size() < 64)
        m_received.append(char(command));
    return out;
}

void PadModel::deselect()
{
    if (!m_selected)
        return;
    m_selected = false;
    if (!m_connected || m_received.size() < 4 || quint8(m_received[0]) != address)
        return;
    if (m_digitalOnly)
        return;
    const std::uint8_t command = quint8(m_received[1]);
    const std::uint8_t first = quint8(m_received[3]);
    if (command == cmdConfig) {
        if (first == 0x01)
            m_config = true;
        else if (first == 0x00)
            m_config = false;
    } else if (command == cmdSetMode && m_config) {
        m_analogue = first == 0x01;
    }
}

std::uint8_t PadModel::id() const
{
    if (m_config)
        return idConfig;
    return m_analogue ? idAnalogue : idDigital;
}

int PadModel::dataLength() const
{
    // The ID's low nibble counts the 16-bit words that follow the header.
    return (id() & 0x0f) * 2;
}

std::uint8_t PadModel::reply() const
{
    const int n = int(m_received.size());
    if (!m_connected || n == 0 || quint8(m_received[0]) != address)
        return idle;
    if (n == 1)
        return id();
    const std::uint8_t command = quint8(m_received[1]);
    const bool known = command == cmdPoll || command == cmdConfig ||
                       (m_config && command >= 0x40 && command <= 0x4f);
    if (!known)
        return idle;
    if (n == 2)
        return ready;
    const int dataIndex = n - headerLength;
    if (dataIndex >= dataLength())
        return idle;
    if (!m_config && (command == cmdPoll || command == cmdConfig))
        return pollReply(dataIndex);
    return configReply(command, dataIndex);
}

std::uint8_t PadModel::pollReply(int dataIndex) const
{
    // Buttons, then in analogue mode RX RY LX LY: report bytes 2 to 7.
    return quint8(m_report[2 + dataIndex]);
}

std::uint8_t PadModel::configReply(std::uint8_t command, int dataIndex) const
{
    // The first data byte the host sent, known from the second data byte on.
    const std::uint8_t selector = dataIndex >= 1 ? quint8(m_received[headerLength]) : 0;
    switch (command) {
    case cmdPoll:
        return pollReply(dataIndex);
    case cmdStatus: {
        const std::uint8_t status[6] = {0x03, 0x02, std::uint8_t(m_analogue ? 0x01 : 0x00),
                                        0x02, 0x01, 0x00};
        return status[dataIndex];
    }
    case cmdConstant1: {
        static const std::uint8_t first[6] = {0x00, 0x00, 0x01, 0x02, 0x00, 0x0a};
        static const std::uint8_t second[6] = {0x00, 0x00, 0x01, 0x01, 0x01, 0x14};
        return selector == 0x01 ? second[dataIndex] : first[dataIndex];
    }
    case cmdConstant2: {
        static const std::uint8_t constant[6] = {0x00, 0x00, 0x02, 0x00, 0x01, 0x00};
        return constant[dataIndex];
    }
    case cmdConstant3:
        return dataIndex == 3 ? (selector == 0x01 ? 0x07 : 0x04) : 0x00;
    case cmdMotorMap:
        return idle;
    case cmdNativeMode:
        return dataIndex == 5 ? ready : 0x00;
    default:
        return 0x00;
    }
}
