// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The data records of an Intel hex file, each at its absolute address: the record types 00 to 05
// (data, end, extended segment and linear addresses, and the start addresses, which say where to
// jump and hold no bytes for the flash). Every record's checksum is checked; reading stops at the
// end record.
struct HexRecord {
    std::uint32_t address = 0;
    QByteArray bytes;
};

std::optional<std::vector<HexRecord>> parseIntelHex(const QByteArray& text, QString* error);
