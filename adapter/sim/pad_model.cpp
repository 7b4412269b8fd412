// SPDX-License-Identifier: MIT
#include "pad_model.h"

namespace
{

constexpr std::uint8_t kAddress = 0x01;
constexpr std::uint8_t kIdle = 0xff; // DATA released: the pull-up reads as 1 bits
constexpr std::uint8_t kReady = 0x5a;

constexpr std::uint8_t kCmdPoll = 0x42;
constexpr std::uint8_t kCmdConfig = 0x43;
constexpr std::uint8_t kCmdSetMode = 0x44;
constexpr std::uint8_t kCmdStatus = 0x45;
constexpr std::uint8_t kCmdConstant1 = 0x46;
constexpr std::uint8_t kCmdConstant2 = 0x47;
constexpr std::uint8_t kCmdConstant3 = 0x4c;
constexpr std::uint8_t kCmdMotorMap = 0x4d;
constexpr std::uint8_t kCmdNativeMode = 0x4f;

// Data bytes of a transaction start after address, ID and 0x5A.
constexpr int kHeaderLength = 3;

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
    const std::uint8_t out = m_selected ? reply() : kIdle;
    if (m_selected && m_received.size() < 64)
        m_received.append(char(command));
    return out;
}

void PadModel::deselect()
{
    if (!m_selected)
        return;
    m_selected = false;
    if (!m_connected || m_received.size() < 4 || quint8(m_received[0]) != kAddress)
        return;
    if (m_digitalOnly)
        return;
    const std::uint8_t command = quint8(m_received[1]);
    const std::uint8_t first = quint8(m_received[3]);
    if (command == kCmdConfig) {
        if (first == 0x01)
            m_config = true;
        else if (first == 0x00)
            m_config = false;
    } else if (command == kCmdSetMode && m_config) {
        m_analogue = first == 0x01;
    }
}

std::uint8_t PadModel::id() const
{
    if (m_config)
        return kIdConfig;
    return m_analogue ? kIdAnalogue : kIdDigital;
}

int PadModel::dataLength() const
{
    // The ID's low nibble counts the 16-bit words that follow the header.
    return (id() & 0x0f) * 2;
}

std::uint8_t PadModel::reply() const
{
    const int n = int(m_received.size());
    if (!m_connected || n == 0 || quint8(m_received[0]) != kAddress)
        return kIdle;
    if (n == 1)
        return id();
    const std::uint8_t command = quint8(m_received[1]);
    const bool known = command == kCmdPoll || command == kCmdConfig ||
                       (m_config && command >= 0x40 && command <= 0x4f);
    if (!known)
        return kIdle;
    if (n == 2)
        return kReady;
    const int dataIndex = n - kHeaderLength;
    if (dataIndex >= dataLength())
        return kIdle;
    if (!m_config && (command == kCmdPoll || command == kCmdConfig))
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
    const std::uint8_t selector = dataIndex >= 1 ? quint8(m_received[kHeaderLength]) : 0;
    switch (command) {
    case kCmdPoll:
        return pollReply(dataIndex);
    case kCmdStatus: {
        const std::uint8_t status[6] = {0x03, 0x02, std::uint8_t(m_analogue ? 0x01 : 0x00),
                                        0x02, 0x01, 0x00};
        return status[dataIndex];
    }
    case kCmdConstant1: {
        static constexpr std::uint8_t kFirst[6] = {0x00, 0x00, 0x01, 0x02, 0x00, 0x0a};
        static constexpr std::uint8_t kSecond[6] = {0x00, 0x00, 0x01, 0x01, 0x01, 0x14};
        return selector == 0x01 ? kSecond[dataIndex] : kFirst[dataIndex];
    }
    case kCmdConstant2: {
        static constexpr std::uint8_t kConstant[6] = {0x00, 0x00, 0x02, 0x00, 0x01, 0x00};
        return kConstant[dataIndex];
    }
    case kCmdConstant3:
        return dataIndex == 3 ? (selector == 0x01 ? 0x07 : 0x04) : 0x00;
    case kCmdMotorMap:
        return kIdle;
    case kCmdNativeMode:
        return dataIndex == 5 ? kReady : 0x00;
    default:
        return 0x00;
    }
}
