// SPDX-License-Identifier: MIT
#include "pad_model.h"

#include "multitap_model.h"
#include "pad_fields.h"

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
constexpr std::uint8_t kCmdAnswerFormat = 0x4f;

constexpr std::uint8_t kLockKey = 0x03;
constexpr std::uint8_t kUnmapped = 0xff;
constexpr std::uint8_t kMapSmall = 0x00;
constexpr std::uint8_t kMapLarge = 0x01;

// Data bytes of a transaction start after address, ID and 0x5A.
constexpr int kHeaderLength = 3;
// After this many data bytes a pad with the Short fault lets go of the bus.
constexpr int kShortDataLength = 2;
constexpr int kLongestTransaction = kHeaderLength + kPadDataMax;

std::uint8_t idOf(PadKind kind)
{
    return padKindRow(kind).id;
}

// Where a button sits in the report, which is laid out as the serial answer.
struct ReportBit {
    int byteIndex;
    std::uint8_t mask;
};
ReportBit reportBit(PadButton button)
{
    const ButtonRow& row = buttonRow(button);
    return {row.answerByte - 1, std::uint8_t(1u << row.bit)};
}
ReportBit pressureBit(int index)
{
    return reportBit(pressureRows()[std::size_t(index)].button);
}
bool isStick(const PadField& field)
{
    for (const char* key : {"rx", "ry", "lx", "ly"}) {
        if (QByteArrayView(field.key) == QByteArrayView(key))
            return true;
    }
    return false;
}

} // namespace

PadModel::PadModel(const QByteArray& report)
    : m_report(report.size() == 8 ? report : QByteArray(8, char(0xff)))
{
    m_motorMap.fill(kUnmapped);
}

PadModel::~PadModel() = default;

void PadModel::setMultitap(std::unique_ptr<MultitapModel> multitap)
{
    m_multitap = std::move(multitap);
}

QByteArray PadModel::pollAnswer() const
{
    if (!m_connected)
        return {};
    QByteArray answer;
    answer.append(char(id()));
    answer.append(char(kReady));
    if (!row().configurable && m_kind != PadKind::Digital)
        return answer + kindData();
    for (int i = 0; i < padDataLength(id()); ++i)
        answer.append(char(pollReply(i)));
    return answer;
}

bool PadModel::setKind(PadKind kind)
{
    if (kind == PadKind::None || kind == PadKind::Config || kind == PadKind::Multitap)
        return false;
    m_kind = kind;
    m_fields.fill(std::nullopt);
    return true;
}

bool PadModel::setField(QByteArrayView key, int value)
{
    const std::span<const PadField> fields = row().fields;
    for (std::size_t i = 0; i < fields.size() && i < m_fields.size(); ++i) {
        if (QByteArrayView(fields[i].key) == key) {
            m_fields[i] = value;
            return true;
        }
    }
    return false;
}

QByteArray PadModel::kindData() const
{
    const PadKindRow& kind = row();
    QByteArray data(padDataLength(kind.id), char(0xff));
    data[0] = char(kind.restButtons & 0xff);
    data[1] = char(kind.restButtons >> 8);
    for (const KindButton& button : kind.buttons) {
        const ReportBit bit = reportBit(button.bit);
        if ((quint8(m_report[bit.byteIndex]) & bit.mask) == 0)
            data[bit.byteIndex - 2] = char(quint8(data[bit.byteIndex - 2]) & ~bit.mask);
    }
    for (std::size_t i = 0; i < kind.fields.size(); ++i) {
        const PadField& field = kind.fields[i];
        int value = field.rest;
        if (i < m_fields.size() && m_fields[i])
            value = *m_fields[i];
        else if (isStick(field))
            value = quint8(m_report[2 + field.offset]);
        putField(field, value, data);
    }
    return data;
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
    if (!connected)
        setMotors(false, 0);
    m_connected = connected;
}

void PadModel::resetToDigital()
{
    m_analogue = false;
    m_pressure = false;
    m_locked = false;
    m_config = false;
    m_motorMap.fill(kUnmapped);
    setMotors(false, 0);
}

bool PadModel::pressAnalogButton()
{
    if (!m_connected || !row().configurable || m_locked || m_config)
        return false;
    m_analogue = !m_analogue;
    m_pressure = false;
    return true;
}

std::array<std::uint8_t, PadModel::kPressureCount> PadModel::pressures() const
{
    std::array<std::uint8_t, kPressureCount> values = m_pressures;
    for (int i = 0; i < kPressureCount; ++i) {
        const ReportBit bit = pressureBit(i);
        if ((quint8(m_report[bit.byteIndex]) & bit.mask) == 0)
            values[i] = m_pressedLevel;
    }
    return values;
}

void PadModel::setPressure(int index, std::uint8_t value)
{
    if (index >= 0 && index < kPressureCount)
        m_pressures[index] = value;
}

void PadModel::select()
{
    if (m_multitap) {
        m_multitap->select();
        m_acknowledged = false;
        return;
    }
    m_selected = true;
    m_cutShort.reset();
    m_garbled = false;
    m_acknowledged = false;
    m_received.clear();
}

std::uint8_t PadModel::exchange(std::uint8_t command)
{
    if (m_multitap) {
        const std::uint8_t out = m_multitap->exchange(command);
        m_acknowledged = m_multitap->acknowledged();
        return out;
    }
    if (!m_selected) {
        m_acknowledged = false;
        return kIdle;
    }
    m_garbled = m_garbled || (m_maxClockHz != 0 && m_clockHz > m_maxClockHz);
    std::uint8_t out = reply();
    if (m_garbled && m_connected) {
        // Sampled on the wrong edges: every bit one place late.
        out = std::uint8_t(out >> 1 | 0x80);
    }
    const int index = int(m_received.size());
    // The answer's length is the one its ID announced, whatever happens to the pad meanwhile.
    if (index == 1)
        m_answerId = id();
    if (index < kLongestTransaction + 8)
        m_received.append(char(command));
    m_acknowledged = !m_garbled && acknowledges(index);
    return out;
}

void PadModel::releasedByReset()
{
    deselect();
    m_cutShort.reset();
}

void PadModel::deselect()
{
    if (m_multitap) {
        m_multitap->deselect();
        m_acknowledged = false;
        return;
    }
    if (!m_selected)
        return;
    m_selected = false;
    m_cutShort.reset();
    if (m_acknowledged && m_fault == Fault::None && !m_garbled)
        m_cutShort = CutShort{int(m_received.size()), kHeaderLength + dataLength(), m_answerId};
    m_acknowledged = false;
    if (!m_connected || m_garbled || m_received.size() < 4 || quint8(m_received[0]) != kAddress ||
        !row().configurable)
        return;
    const std::uint8_t command = quint8(m_received[1]);
    if (!commandKnown(command))
        return;
    if (command == kCmdPoll)
        driveMotors();
    else
        applyConfiguration(command);
}

void PadModel::applyConfiguration(std::uint8_t command)
{
    const auto received = [this](int dataIndex) -> int {
        const int at = kHeaderLength + dataIndex;
        return at < m_received.size() ? quint8(m_received[at]) : -1;
    };
    const int first = received(0);
    if (command == kCmdConfig) {
        if (first == 0x01)
            m_config = true;
        else if (first == 0x00)
            m_config = false;
        return;
    }
    if (!m_config)
        return;
    switch (command) {
    case kCmdSetMode:
        if (first == 0x00 || first == 0x01) {
            m_analogue = first == 0x01;
            m_locked = received(1) == kLockKey;
            // Setting the mode also sets the answer's format back to the mode's own.
            m_pressure = false;
        }
        break;
    case kCmdMotorMap:
        for (int i = 0; i < int(m_motorMap.size()); ++i) {
            if (const int value = received(i); value >= 0)
                m_motorMap[i] = std::uint8_t(value);
        }
        break;
    case kCmdAnswerFormat:
        if (row().pressures) {
            // All 18 data bytes, or the analogue mode's 6.
            m_pressure = first == 0xff && received(1) == 0xff && received(2) == 0x03;
            m_analogue = true;
        }
        break;
    default:
        break;
    }
}

void PadModel::driveMotors()
{
    bool small = m_motorSmall;
    std::uint8_t large = m_motorLarge;
    for (int i = 0; i < int(m_motorMap.size()); ++i) {
        const int at = kHeaderLength + i;
        if (at >= m_received.size())
            break;
        if (m_motorMap[i] == kMapSmall)
            small = (quint8(m_received[at]) & 0x01) != 0;
        else if (m_motorMap[i] == kMapLarge)
            large = quint8(m_received[at]);
    }
    setMotors(small, large);
}

void PadModel::setMotors(bool small, std::uint8_t large)
{
    if (small == m_motorSmall && large == m_motorLarge)
        return;
    m_motorSmall = small;
    m_motorLarge = large;
    if (onMotorsChanged)
        onMotorsChanged();
}

std::uint8_t PadModel::id() const
{
    if (!row().configurable && m_kind != PadKind::Digital)
        return row().id;
    if (m_config)
        return idOf(PadKind::Config);
    if (!m_analogue)
        return idOf(PadKind::Digital);
    return m_pressure ? idOf(PadKind::DualShock2) : idOf(PadKind::DualShock);
}

int PadModel::dataLength() const
{
    const std::uint8_t announced = m_received.size() >= 2 ? m_answerId : id();
    return padDataLength(announced);
}

bool PadModel::commandKnown(std::uint8_t command) const
{
    return command == kCmdPoll || command == kCmdConfig ||
           (m_config && command >= 0x40 && command <= 0x4f);
}

std::uint8_t PadModel::reply() const
{
    const int n = int(m_received.size());
    if (!m_connected || n == 0 || quint8(m_received[0]) != kAddress)
        return kIdle;
    if (n == 1)
        return id();
    const std::uint8_t command = quint8(m_received[1]);
    if (!commandKnown(command))
        return kIdle;
    if (n == 2)
        return m_fault == Fault::Drop5A ? kIdle : kReady;
    const int dataIndex = n - kHeaderLength;
    if (dataIndex >= dataLength())
        return kIdle;
    if (m_fault == Fault::Short && dataIndex >= kShortDataLength)
        return kIdle;
    if (!row().configurable && m_kind != PadKind::Digital)
        return quint8(kindData()[dataIndex]);
    if (!m_config && (command == kCmdPoll || command == kCmdConfig))
        return pollReply(dataIndex);
    return configReply(command, dataIndex);
}

bool PadModel::acknowledges(int index) const
{
    if (!m_connected || m_received.isEmpty() || quint8(m_received[0]) != kAddress)
        return false;
    if (index == 0)
        return true;
    if (!commandKnown(quint8(m_received[1])))
        return false;
    if (m_fault == Fault::Short && index >= kHeaderLength + kShortDataLength - 1)
        return false;
    if (m_fault == Fault::NoAckWire)
        return false;
    return index < kHeaderLength + dataLength() - 1;
}

std::uint8_t PadModel::buttonByte(int dataIndex) const
{
    std::uint8_t byte = quint8(m_report[2 + dataIndex]);
    for (int i = 0; i < kPressureCount; ++i) {
        const ReportBit bit = pressureBit(i);
        if (bit.byteIndex == 2 + dataIndex && m_pressures[i] > 0)
            byte &= std::uint8_t(~bit.mask);
    }
    return byte;
}

std::uint8_t PadModel::pollReply(int dataIndex) const
{
    // Buttons, then in analogue mode RX RY LX LY, then the pressures.
    if (dataIndex < 2)
        return buttonByte(dataIndex);
    if (dataIndex < 6)
        return quint8(m_report[2 + dataIndex]);
    return pressures()[dataIndex - 6];
}

std::uint8_t PadModel::configReply(std::uint8_t command, int dataIndex) const
{
    // The first data byte the host sent, known from the second data byte on.
    const std::uint8_t selector = dataIndex >= 1 ? quint8(m_received[kHeaderLength]) : 0;
    switch (command) {
    case kCmdPoll:
        return pollReply(dataIndex);
    case kCmdStatus: {
        const std::uint8_t type = row().type;
        const std::uint8_t status[6] = {type, 0x02, std::uint8_t(m_analogue ? 0x01 : 0x00),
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
        // The map as it was before this command.
        return m_motorMap[dataIndex];
    case kCmdAnswerFormat:
        return dataIndex == 5 ? kReady : 0x00;
    default:
        return 0x00;
    }
}
