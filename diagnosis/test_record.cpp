// SPDX-License-Identifier: MIT
#include "test_record.h"

#include <algorithm>

const char* recordKindName(PadKind kind)
{
    return padKindRow(kind).name;
}

QString adapterDescription(const TestRecord& record)
{
    if (!record.extendedAdapter)
        return QStringLiteral("an adapter of the 8-byte poll alone");
    return QStringLiteral("psxpad adapter, protocol %1").arg(record.adapterProtocol);
}

int stepsWith(const TestRecord& record, StepResult result)
{
    return int(std::count_if(record.steps.begin(), record.steps.end(),
                             [result](const TestStep& s) { return s.result == result; }));
}
