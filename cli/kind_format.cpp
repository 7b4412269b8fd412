// SPDX-License-Identifier: MIT
#include "kind_format.h"

#include <QByteArrayList>

namespace
{
constexpr int kGap = 2;

QByteArray decimalList(const QByteArray& bytes)
{
    QByteArrayList numbers;
    for (const char byte : bytes)
        numbers << QByteArray::number(std::uint8_t(byte));
    return numbers.join(',');
}

// Items joined by spaces as far as they fit in room, the rest counted as "+N".
QByteArray fitted(const QByteArrayList& items, int room)
{
    QByteArray text;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QByteArray more = (text.isEmpty() ? QByteArray() : QByteArray(" ")) + items[i];
        const QByteArray rest = " +" + QByteArray::number(items.size() - i);
        const bool last = i + 1 == items.size();
        if (text.size() + more.size() + (last ? 0 : rest.size()) > room)
            return text + (text.isEmpty() ? rest.mid(1) : rest);
        text += more;
    }
    return text;
}

QByteArrayList fieldItems(const PadReading& reading)
{
    QByteArrayList items;
    if (reading.kind == PadKind::Unrecognised) {
        items << "id=" + QByteArray::number(reading.id);
        for (const char byte : reading.data)
            items << QByteArray::number(std::uint8_t(byte));
        return items;
    }
    if (reading.kind == PadKind::Multitap) {
        const char* letters = "ABCD";
        for (std::size_t slot = 0; slot < reading.slotReadings.size(); ++slot)
            items << QByteArray(1, letters[slot]) + ':' +
                         padKindRow(reading.slotReadings[slot].kind).key;
        return items;
    }
    for (const FieldValue& field : reading.fields)
        items << QByteArray(field.key) + '=' + QByteArray::number(field.value);
    return items;
}
} // namespace

QByteArray kindText(const PadReading& reading, int room)
{
    const QByteArray kind = padKindRow(reading.kind).key;
    QByteArray text = kind;
    const QByteArrayList fields = fieldItems(reading);
    if (!fields.isEmpty())
        text += QByteArray(kGap, ' ') + fitted(fields, room - int(text.size()) - kGap);
    QByteArrayList held;
    for (const char* name : reading.pressed)
        held << QByteArray(name);
    if (!held.isEmpty() && room - int(text.size()) - kGap > 2)
        text += QByteArray(kGap, ' ') + fitted(held, room - int(text.size()) - kGap);
    return text;
}

QByteArray kindJson(const PadReading& reading)
{
    QByteArrayList fields;
    for (const FieldValue& field : reading.fields)
        fields << '"' + QByteArray(field.key) + "\":" + QByteArray::number(field.value);
    QByteArrayList held;
    for (const char* name : reading.pressed)
        held << '"' + QByteArray(name) + '"';
    QByteArray json = "\"kind\":\"" + QByteArray(padKindRow(reading.kind).key) + "\",\"data\":[" +
                      decimalList(reading.data) + "],\"fields\":{" + fields.join(',') +
                      "},\"held\":[" + held.join(',') + ']';
    if (reading.kind == PadKind::Multitap) {
        QByteArrayList slotObjects;
        for (const PadReading& slot : reading.slotReadings)
            slotObjects << '{' + kindJson(slot) + '}';
        json += ",\"slots\":[" + slotObjects.join(',') + ']';
    }
    return json;
}
