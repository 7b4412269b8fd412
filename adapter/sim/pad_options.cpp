// SPDX-License-Identifier: MIT
#include "pad_options.h"

#include <QStringList>

#include <bit>

namespace
{
bool aDevice(const PadKindRow& row)
{
    return row.kind != PadKind::None && row.kind != PadKind::Config &&
           row.kind != PadKind::Multitap;
}

QString pressureNameList()
{
    QStringList names;
    for (const PressureRow& row : pressureRows())
        names << QLatin1String(row.name);
    return names.join(QStringLiteral(", "));
}
} // namespace

std::optional<PadKindChoice> parsePadKind(const QString& text)
{
    if (text == u"none")
        return PadKindChoice{PadKind::DualShock2, false};
    const PadKindRow* row = padKindNamed(text.toLatin1());
    if (!row || !aDevice(*row))
        return std::nullopt;
    return PadKindChoice{row->kind, true};
}

QString padKindKeys()
{
    QStringList keys;
    for (const PadKindRow& row : padKinds()) {
        if (aDevice(row))
            keys << QLatin1String(row.key);
    }
    keys << QStringLiteral("none");
    return keys.join(QStringLiteral(", "));
}

QString padKindHelp()
{
    QString help =
        QStringLiteral("Pads (--pad KIND; buttons by the keys above, fields by --field):\n");
    for (const PadKindRow& row : padKinds()) {
        if (!aDevice(row))
            continue;
        QStringList buttons;
        for (const KindButton& button : row.buttons)
            buttons << QLatin1String(button.name);
        QStringList fields;
        for (const PadField& field : row.fields)
            fields << QLatin1String(field.key);
        QString line = QStringLiteral("  %1: %2, ID 0x%3")
                           .arg(QLatin1String(row.key), QLatin1String(row.name))
                           .arg(row.id, 2, 16, QLatin1Char('0'));
        if (!buttons.isEmpty())
            line += QStringLiteral("; buttons ") + buttons.join(u' ');
        if (!fields.isEmpty())
            line += QStringLiteral("; fields ") + fields.join(u' ');
        help += line + u'\n';
    }
    return help;
}

std::optional<SlotKinds> parseSlots(const QString& text, QString* error)
{
    const QStringList items = text.split(u',');
    if (items.size() != 4) {
        *error = QStringLiteral("needs four kinds, one a slot, got %1").arg(items.size());
        return std::nullopt;
    }
    SlotKinds kinds;
    for (int i = 0; i < 4; ++i) {
        const auto choice = parsePadKind(items[i].trimmed());
        if (!choice) {
            *error = QStringLiteral("slot %1: \"%2\" is not one of %3")
                         .arg(QChar(u'A' + i))
                         .arg(items[i], padKindKeys());
            return std::nullopt;
        }
        if (choice->plugged)
            kinds[std::size_t(i)] = choice->kind;
    }
    return kinds;
}

std::optional<FieldSet> parseFields(const QString& text, PadKind kind, QString* error)
{
    const PadKindRow& row = padKindRow(kind);
    QStringList keys;
    for (const PadField& field : row.fields)
        keys << QLatin1String(field.key);
    FieldSet set;
    for (const QString& item : text.split(u',')) {
        const qsizetype equals = item.indexOf(u'=');
        const QByteArray key = item.left(equals).trimmed().toLatin1();
        const PadField* field = nullptr;
        for (const PadField& candidate : row.fields) {
            if (key == candidate.key)
                field = &candidate;
        }
        if (equals < 0 || !field) {
            *error = keys.isEmpty()
                         ? QStringLiteral("a %1 has no fields").arg(QLatin1String(row.name))
                         : QStringLiteral("\"%1\" is not KEY=N with KEY one of %2")
                               .arg(item, keys.join(QStringLiteral(", ")));
            return std::nullopt;
        }
        const int width = std::popcount(field->mask);
        const int low = field->isSigned ? -(1 << (width - 1)) : 0;
        const int high = field->isSigned ? (1 << (width - 1)) - 1 : (1 << width) - 1;
        bool ok = false;
        const int value = item.mid(equals + 1).trimmed().toInt(&ok);
        if (!ok || value < low || value > high) {
            *error = QStringLiteral("%1 needs a whole number from %2 to %3, got \"%4\"")
                         .arg(QLatin1String(key))
                         .arg(low)
                         .arg(high)
                         .arg(item.mid(equals + 1));
            return std::nullopt;
        }
        set.append({key, value});
    }
    return set;
}

const char* pressureName(int index)
{
    return index >= 0 && index < kPressureCount ? pressureRows()[std::size_t(index)].name : "";
}

std::optional<PressureSet> parsePressures(const QString& text, QString* error)
{
    PressureSet set;
    for (const QString& item : text.split(u',')) {
        const qsizetype equals = item.indexOf(u'=');
        const QString name = item.left(equals).trimmed();
        int index = -1;
        for (int i = 0; i < kPressureCount; ++i) {
            if (name == QLatin1String(pressureName(i)))
                index = i;
        }
        if (equals < 0 || index < 0) {
            *error = QStringLiteral("\"%1\" is not NAME=N with NAME one of %2")
                         .arg(item, pressureNameList());
            return std::nullopt;
        }
        if (set[index]) {
            *error = QStringLiteral("%1 is given twice").arg(name);
            return std::nullopt;
        }
        bool ok = false;
        const uint value = item.mid(equals + 1).trimmed().toUInt(&ok);
        if (!ok || value > 255) {
            *error = QStringLiteral("%1 needs a pressure from 0 to 255, got \"%2\"")
                         .arg(name, item.mid(equals + 1));
            return std::nullopt;
        }
        set[index] = std::uint8_t(value);
    }
    return set;
}

std::optional<PadModel::Fault> parseFault(const QString& text)
{
    if (text == u"none")
        return PadModel::Fault::None;
    if (text == u"drop-5a")
        return PadModel::Fault::Drop5A;
    if (text == u"short")
        return PadModel::Fault::Short;
    if (text == u"no-ack")
        return PadModel::Fault::NoAckWire;
    return std::nullopt;
}

QString motorLine(bool small, std::uint8_t large)
{
    return QStringLiteral("motors: small=%1 large=%2")
        .arg(small ? QStringLiteral("on") : QStringLiteral("off"))
        .arg(large);
}
