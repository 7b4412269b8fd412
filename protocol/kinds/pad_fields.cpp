// SPDX-License-Identifier: MIT
#include "pad_fields.h"

#include <algorithm>
#include <bit>

namespace
{
int readRaw(const PadField& field, QByteArrayView data)
{
    int raw = std::uint8_t(data[field.offset]);
    if (field.size == 2)
        raw |= std::uint8_t(data[field.offset + 1]) << 8;
    return raw;
}

bool reaches(const PadField& field, QByteArrayView data)
{
    return field.offset + field.size <= data.size();
}

// Qt 6.4's view has no mid(): the part within the view.
QByteArrayView part(QByteArrayView bytes, qsizetype from, qsizetype length)
{
    if (from >= bytes.size())
        return {};
    return bytes.sliced(from, std::min(length, bytes.size() - from));
}

PadReading readSlots(PadReading reading)
{
    for (int slot = 0; slot < kMultitapSlots; ++slot) {
        const QByteArrayView bytes =
            part(reading.data, slot * kMultitapSlotBytes, kMultitapSlotBytes);
        // A slot's pad may announce more than its 8 bytes hold; it is read as far as they go.
        reading.slotReadings.push_back(bytes.isEmpty() ? PadReading{} : readPad(bytes));
    }
    return reading;
}
} // namespace

const FieldValue* PadReading::field(QByteArrayView key) const
{
    for (const FieldValue& value : fields) {
        if (QByteArrayView(value.key) == key)
            return &value;
    }
    return nullptr;
}

int fieldValue(const PadField& field, QByteArrayView data)
{
    const int shift = std::countr_zero(field.mask);
    const int width = std::popcount(field.mask);
    int value = (readRaw(field, data) & field.mask) >> shift;
    if (field.isSigned && (value & (1 << (width - 1))) != 0)
        value -= 1 << width;
    return value;
}

void putField(const PadField& field, int value, QByteArray& data)
{
    if (data.size() < field.offset + field.size)
        data.append(QByteArray(field.offset + field.size - data.size(), '\xff'));
    const int shift = std::countr_zero(field.mask);
    int raw = (std::uint8_t(data[field.offset]) |
               (field.size == 2 ? std::uint8_t(data[field.offset + 1]) << 8 : 0));
    raw = (raw & ~int(field.mask)) | ((value << shift) & field.mask);
    data[field.offset] = char(raw & 0xff);
    if (field.size == 2)
        data[field.offset + 1] = char(raw >> 8);
}

namespace
{
void readAs(const PadKindRow& row, PadReading& reading)
{
    reading.kind = row.kind;
    for (const KindButton& button : row.buttons) {
        if (buttonHeld(reading.data, button.bit))
            reading.pressed.push_back(button.name);
    }
    for (const PadField& field : row.fields) {
        if (reaches(field, reading.data))
            reading.fields.push_back({field.key, fieldValue(field, reading.data)});
    }
}

PadReading readBytes(QByteArrayView padBytes)
{
    PadReading reading;
    if (padBytes.isEmpty())
        return reading;
    reading.id = std::uint8_t(padBytes[0]);
    reading.data = part(padBytes, 2, padDataLength(reading.id)).toByteArray();
    return reading;
}
} // namespace

PadReading readPad(QByteArrayView padBytes)
{
    PadReading reading = readBytes(padBytes);
    if (padBytes.isEmpty())
        return reading;
    const PadKind kind = answerKind(reading.id, reading.data);
    if (kind == PadKind::None)
        return reading;
    readAs(padKindRow(kind), reading);
    if (reading.kind == PadKind::Multitap)
        return readSlots(std::move(reading));
    return reading;
}

PadReading readPadAs(const PadKindRow& row, QByteArrayView padBytes)
{
    PadReading reading = readBytes(padBytes);
    if (padBytes.isEmpty() || reading.id == 0xff)
        return reading;
    readAs(row, reading);
    if (reading.kind == PadKind::Multitap)
        return readSlots(std::move(reading));
    return reading;
}

void MouseTrail::add(const PadReading& reading)
{
    if (reading.kind != PadKind::Mouse)
        return;
    if (const FieldValue* dx = reading.field("dx"))
        m_x += dx->value;
    if (const FieldValue* dy = reading.field("dy"))
        m_y += dy->value;
}
