// SPDX-License-Identifier: MIT
#pragma once

#include "test_record.h"

#include <QByteArray>

#include <optional>

// The record as JSON, docs/diagnosis.md's "The report" gives the format. The version goes up
// with any change a reader must know of; a reader refuses a version it does not know.
inline constexpr int kRecordFormatVersion = 2;
inline constexpr char kRecordFormatName[] = "psxpad-guided-test";

QByteArray recordJson(const TestRecord& record);
// Nothing for a text that is not a record of a known version.
std::optional<TestRecord> recordFromJson(const QByteArray& json);
