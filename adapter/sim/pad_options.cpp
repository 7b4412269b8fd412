// SPDX-License-Identifier: MIT
#include "pad_options.h"

#include <QStringList>

namespace
{

constexpr const char* kPressureNames[PadModel::kPressureCount] = {
    "right", "left", "up", "down", "triangle", "circle", "cross", "square", "l1", "r1", "l2", "r2",
};

} // namespace

std::optional<PadKindChoice> parsePadKind(const QString& text)
{
    if (text == u"dualshock2")
        return PadKindChoice{PadModel::Kind::DualShock2, true};
    if (text == u"dualshock")
        return PadKindChoice{PadModel::Kind::DualShock, true};
    if (text == u"digital")
        return PadKindChoice{PadModel::Kind::Digital, true};
    if (text == u"none")
        return PadKindChoice{PadModel::Kind::DualShock2, false};
    return std::nullopt;
}

const char* pressureName(int index)
{
    return index >= 0 && index < PadModel::kPressureCount ? kPressureNames[index] : "";
}

std::optional<PressureSet> parsePressures(const QString& text, QString* error)
{
    PressureSet set;
    for (const QString& item : text.split(u',')) {
        const qsizetype equals = item.indexOf(u'=');
        const QString name = item.left(equals).trimmed();
        int index = -1;
        for (int i = 0; i < PadModel::kPressureCount; ++i) {
            if (name == QLatin1String(kPressureNames[i]))
                index = i;
        }
        if (equals < 0 || index < 0) {
            *error = QStringLiteral("\"%1\" is not NAME=N with NAME one of right, left, up, down, "
                                    "triangle, circle, cross, square, l1, r1, l2, r2")
                         .arg(item);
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
