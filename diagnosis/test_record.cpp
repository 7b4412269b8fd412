// SPDX-License-Identifier: MIT
#include "test_record.h"

#include <algorithm>

namespace
{
constexpr std::array kKindNames{"none", "digital", "DualShock", "DualShock 2", "unrecognised"};
}

const char* recordKindName(PadKind kind)
{
    return kKindNames[static_cast<std::size_t>(kind)];
}

std::optional<PadKind> recordKindFromName(const QString& name)
{
    for (std::size_t i = 0; i < kKindNames.size(); ++i)
        if (name == QLatin1String(kKindNames[i]))
            return static_cast<PadKind>(i);
    return std::nullopt;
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
