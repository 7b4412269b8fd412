// SPDX-License-Identifier: MIT
#include "intel_hex.h"

#include <QList>

namespace
{

enum RecordType : std::uint8_t {
    kData = 0,
    kEnd = 1,
    kSegmentAddress = 2,
    kStartSegment = 3,
    kLinearAddress = 4,
    kStartLinear = 5,
};

} // namespace

std::optional<std::vector<HexRecord>> parseIntelHex(const QByteArray& text, QString* error)
{
    std::vector<HexRecord> records;
    std::uint32_t base = 0;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype number = 0; number < lines.size(); ++number) {
        const QByteArray line = lines[number].trimmed();
        if (line.isEmpty())
            continue;
        const auto fail = [&](const QString& why) {
            *error = QStringLiteral("line %1: %2").arg(number + 1).arg(why);
            return std::nullopt;
        };
        if (line[0] != ':')
            return fail(QStringLiteral("a record starts with ':'"));
        const QByteArray digits = line.mid(1);
        const QByteArray raw = QByteArray::fromHex(digits);
        // fromHex skips what is not a hex digit; every character must count.
        if (digits.size() % 2 != 0 || raw.size() * 2 != digits.size() ||
            raw.toHex().compare(digits, Qt::CaseInsensitive) != 0)
            return fail(QStringLiteral("not an even number of hex digits"));
        if (raw.size() < 5 || raw.size() != 5 + std::uint8_t(raw[0]))
            return fail(QStringLiteral("the record's length does not match its count"));
        std::uint8_t sum = 0;
        for (const char byte : raw)
            sum = std::uint8_t(sum + std::uint8_t(byte));
        if (sum != 0)
            return fail(QStringLiteral("wrong checksum"));
        const auto count = std::uint8_t(raw[0]);
        const std::uint32_t offset =
            std::uint32_t(std::uint8_t(raw[1])) << 8 | std::uint8_t(raw[2]);
        const QByteArray data = raw.mid(4, count);
        const auto word = [&data] {
            return std::uint32_t(std::uint8_t(data[0])) << 8 | std::uint8_t(data[1]);
        };
        switch (std::uint8_t(raw[3])) {
        case kData:
            if (count > 0)
                records.push_back({base + offset, data});
            break;
        case kEnd:
            return records;
        case kSegmentAddress:
            if (count != 2)
                return fail(QStringLiteral("a segment address has 2 bytes"));
            base = word() << 4;
            break;
        case kLinearAddress:
            if (count != 2)
                return fail(QStringLiteral("a linear address has 2 bytes"));
            base = word() << 16;
            break;
        case kStartSegment:
        case kStartLinear:
            if (count != 4)
                return fail(QStringLiteral("a start address has 4 bytes"));
            break;
        default:
            return fail(QStringLiteral("unknown record type %1").arg(std::uint8_t(raw[3])));
        }
    }
    *error = QStringLiteral("no end record: the file is cut short");
    return std::nullopt;
}
