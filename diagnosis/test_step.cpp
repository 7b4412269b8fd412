// SPDX-License-Identifier: MIT
#include "test_step.h"

#include "adapter_answers.h"
#include "button_table.h"

namespace
{
constexpr std::array kKindKeys{"button", "pressure", "stick", "motor", "bus", "field"};
constexpr std::array kResultKeys{"pending", "passed", "failed", "skipped", "not_measurable"};
constexpr std::array kStickNames{"right", "left"};
constexpr std::array kMotorNames{"small", "large"};

int itemCount(StepKind kind, PadKind pad)
{
    switch (kind) {
    case StepKind::Field:
        return int(padKindRow(pad).fields.size());
    case StepKind::Button:
        return kPadButtonCount;
    case StepKind::Pressure:
        return kPressureCount;
    case StepKind::Stick:
    case StepKind::Motor:
        return 2;
    case StepKind::Bus:
        return kBusClockCount;
    }
    return 0;
}
} // namespace

const char* stepKindKey(StepKind kind)
{
    return kKindKeys[static_cast<std::size_t>(kind)];
}

const char* stepResultKey(StepResult result)
{
    return kResultKeys[static_cast<std::size_t>(result)];
}

std::optional<StepKind> stepKindFromKey(const QString& key)
{
    for (std::size_t i = 0; i < kKindKeys.size(); ++i)
        if (key == QLatin1String(kKindKeys[i]))
            return static_cast<StepKind>(i);
    return std::nullopt;
}

std::optional<StepResult> stepResultFromKey(const QString& key)
{
    for (std::size_t i = 0; i < kResultKeys.size(); ++i)
        if (key == QLatin1String(kResultKeys[i]))
            return static_cast<StepResult>(i);
    return std::nullopt;
}

QString stepItemName(const TestStep& step)
{
    const auto item = static_cast<std::size_t>(step.item);
    switch (step.kind) {
    case StepKind::Button:
        return buttonLabel(static_cast<PadButton>(step.item), step.pad);
    case StepKind::Field:
        return QString::fromLatin1(stepField(step).key);
    case StepKind::Pressure:
        return QString::fromLatin1(pressureButtonName(static_cast<PressureButton>(step.item)));
    case StepKind::Stick:
        return QString::fromLatin1(kStickNames[item]);
    case StepKind::Motor:
        return QString::fromLatin1(kMotorNames[item]);
    case StepKind::Bus:
        return QString::fromLatin1(busClockName(static_cast<BusClock>(step.item)));
    }
    return {};
}

const PadField& stepField(const TestStep& step)
{
    return padKindRow(step.pad).fields[std::size_t(step.item)];
}

std::optional<int> stepItemFromName(StepKind kind, PadKind pad, const QString& name)
{
    TestStep probe;
    probe.kind = kind;
    probe.pad = pad;
    for (int i = 0; i < itemCount(kind, pad); ++i) {
        probe.item = i;
        if (stepItemName(probe) == name)
            return i;
    }
    return std::nullopt;
}

QString buttonLabel(PadButton button, PadKind pad)
{
    const QString standard = QString::fromLatin1(buttonRow(button).name);
    for (const KindButton& own : padKindRow(pad).buttons)
        if (own.bit == button && standard.compare(QLatin1String(own.name), Qt::CaseInsensitive))
            return QString::fromLatin1(own.name);
    return standard;
}

QList<QString> buttonNames(std::uint16_t buttons, PadKind pad)
{
    QList<QString> names;
    for (const ButtonRow& row : kButtonTable)
        if (buttons & (1u << unsigned(row.button)))
            names.append(buttonLabel(row.button, pad));
    return names;
}

std::optional<PadButton> buttonLabelled(const QString& label, PadKind pad)
{
    for (const ButtonRow& row : kButtonTable)
        if (buttonLabel(row.button, pad) == label)
            return row.button;
    return std::nullopt;
}
