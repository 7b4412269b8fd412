// SPDX-License-Identifier: MIT
#pragma once

#include "pad_kinds.h"

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

struct FieldValue {
    const char* key;
    int value;
    friend bool operator==(const FieldValue& a, const FieldValue& b)
    {
        return QByteArrayView(a.key) == QByteArrayView(b.key) && a.value == b.value;
    }
};

// One answer read as its kind: the buttons held by the names the device gives them, and every
// field its data reaches. A multitap's long answer holds a reading for each of its four slots.
struct PadReading {
    PadKind kind = PadKind::None;
    std::uint8_t id = 0xff;
    QByteArray data; // the bytes after the 0x5A, as many as came
    std::vector<const char*> pressed;
    std::vector<FieldValue> fields;
    std::vector<PadReading> slotReadings;
    // The field of that key, or nullptr when this answer does not reach it.
    const FieldValue* field(QByteArrayView key) const;
};

// The pad's bytes from its ID on: ID, 0x5A, data. Bytes past the ID's length are left out, and
// fields past the bytes that came are not made up.
PadReading readPad(QByteArrayView padBytes);
// The same bytes read as the row's kind, whatever their ID says: a guitar answers as a DualShock,
// and only what the answers before told it apart.
PadReading readPadAs(const PadKindRow& row, QByteArrayView padBytes);

// A field's value in data bytes that reach it; the caller checks the reach.
int fieldValue(const PadField& field, QByteArrayView data);
// Writes a value into the field's bits, leaving the others; values out of range are cut to its
// width. Grows data with 0xFF to reach it.
void putField(const PadField& field, int value, QByteArray& data);

inline constexpr int kMultitapSlots = 4;
inline constexpr int kMultitapSlotBytes = 8; // ID, 0x5A, 3 halfwords; FF-filled

// The mouse's movement summed over the polls it is given: its position since the first.
class MouseTrail
{
public:
    void add(const PadReading& reading);
    void reset() { m_x = m_y = 0; }
    int x() const { return m_x; }
    int y() const { return m_y; }

private:
    int m_x = 0;
    int m_y = 0;
};
