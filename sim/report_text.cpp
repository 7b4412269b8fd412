// SPDX-License-Identifier: MIT
#include "report_text.h"

namespace
{

// Converts between comma-separated decimal text and report bytes or size lists. Both parsers pass
// each part through parseDecimal(), which trims the ends and takes ASCII digits only, so a sign,
// an inner space or an empty part rejects the whole text.
std::optional<int> parseDecimal(QString part)
{
    part = part.trimmed();
    // Nine digits reach 999999999 at most, which fits an int, so toInt() cannot overflow.
    if (part.isEmpty() || part.size() > 9)
        return std::nullopt;
    for (QChar c : part) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    return part.toInt();
}

std::optional<QByteArray> fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> parseReport(const QString& text, QString* error)
{
    const QStringList parts = text.split(u',');
    // split() keeps empty parts, so a trailing comma after eight values makes nine parts and is
    // refused.
    if (parts.size() != 8)
        return fail(error, QStringLiteral("a report has 8 bytes, got %1").arg(parts.size()));
    QByteArray report;
    for (const QString& part : parts) {
        const std::optional<int> value = parseDecimal(part);
        if (!value)
            return fail(error, QStringLiteral("not a decimal byte: \"%1\"").arg(part));
        // No test for negative values is needed, since parseDecimal() takes no minus sign.
        if (*value > 255)
            return fail(error, QStringLiteral("byte out of range 0..255: %1").arg(*value));
        report.append(char(*value));
    }
    return report;
}

std::optional<QList<int>> parseSizeList(const QString& text, QString* error)
{
    QList<int> sizes;
    for (const QString& part : text.split(u',')) {
        const std::optional<int> value = parseDecimal(part);
        if (!value || *value == 0) {
            if (error)
                *error = QStringLiteral("not a positive size: \"%1\"").arg(part);
            return std::nullopt;
        }
        sizes.append(*value);
    }
    return sizes;
}

QString formatReport(const QByteArray& report)
{
    QStringList values;
    // Without quint8, 0xff would print as -1 where char is signed.
    for (char byte : report)
        values.append(QString::number(quint8(byte)));
    return values.join(u',');
}
