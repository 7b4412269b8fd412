// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_protocol.h"
#include "test_step.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The one record of a pad's guided test: what was tested with what, and every step's result
// and figures. The JSON file, the HTML page and the PDF are all written from it.
struct TestRecord {
    QDateTime date;
    PadKind kind = PadKind::None;
    int padId = -1; // the pad's ID byte as it last answered; -1 before an answer
    // "psxpad adapter" with its protocol version, or an adapter of the 8-byte poll alone.
    bool extendedAdapter = false;
    int adapterProtocol = 0;
    std::uint8_t adapterClocks = 0;
    QString port;
    QString serial;
    QString note;
    QList<TestStep> steps;
    friend bool operator==(const TestRecord&, const TestRecord&) = default;
};

// "DualShock 2", "digital pad" ... as the report names a kind: the pad-kind table's name. The
// JSON record keeps the row's key.
const char* recordKindName(PadKind kind);
// "psxpad adapter, protocol 2" or "an adapter of the 8-byte poll alone".
QString adapterDescription(const TestRecord& record);
// How many steps have each result.
int stepsWith(const TestRecord& record, StepResult result);
