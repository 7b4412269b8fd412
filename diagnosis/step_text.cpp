// SPDX-License-Identifier: MIT
#include "step_text.h"

#include <QStringList>

namespace
{
QString axisText(const char* name, const AxisSummary& a)
{
    return QStringLiteral("%1 centre %2 noise %3 range %4-%5")
        .arg(QLatin1String(name))
        .arg(a.centre)
        .arg(a.noise)
        .arg(a.lowest)
        .arg(a.highest);
}

QString feltText(const std::optional<bool>& felt)
{
    return !felt   ? QStringLiteral("not asked")
           : *felt ? QStringLiteral("yes")
                   : QStringLiteral("no");
}
} // namespace

QString stepTitle(const TestStep& step)
{
    return QLatin1String(stepKindKey(step.kind)) + ' ' + stepItemName(step);
}

QString stepFiguresText(const TestStep& step)
{
    const StepFigures& f = step.figures;
    if (step.result == StepResult::NotMeasurable)
        return QStringLiteral("not measurable with this adapter");
    switch (step.kind) {
    case StepKind::Button:
        return QStringLiteral("pressed in %1 of %2 answers").arg(f.pressedAnswers).arg(f.answers);
    case StepKind::Pressure: {
        QStringList bands;
        for (const auto& [bit, name] : {std::pair{2, "soft"}, {4, "medium"}, {8, "hard"}})
            if (f.bands & bit)
                bands << QLatin1String(name);
        const QString none = QStringLiteral("-");
        return QStringLiteral("lightest %1, hardest %2, bands %3")
            .arg(f.lowest < 0 ? none : QString::number(f.lowest))
            .arg(f.highest < 0 ? none : QString::number(f.highest))
            .arg(bands.isEmpty() ? none : bands.join(' '));
    }
    case StepKind::Stick:
        return QStringLiteral("%1; %2; gate %3 %; %4 answers at rest")
            .arg(axisText("x", f.x), axisText("y", f.y))
            .arg(qRound(f.gate * 100))
            .arg(f.restAnswers);
    case StepKind::Motor:
        return QStringLiteral("on %1, off %2, felt %3")
            .arg(f.confirmedOn ? "confirmed" : "not confirmed",
                 f.confirmedOff ? "confirmed" : "not confirmed", feltText(f.felt));
    case StepKind::Field:
        if (stepField(step).travel == FieldTravel::BothWays)
            return QStringLiteral("moved %1 down, %2 up").arg(f.movedDown).arg(f.movedUp);
        if (!f.fieldSeen)
            return QStringLiteral("not read yet");
        return QStringLiteral("lowest %1, highest %2, now %3")
            .arg(f.fieldLowest)
            .arg(f.fieldHighest)
            .arg(f.fieldLatest);
    case StepKind::Bus:
        return QStringLiteral("%1 of %2 polls clean; missing %3, no ACK %4, wrong 0x5A %5, "
                              "short %6, no pad %7")
            .arg(f.clean)
            .arg(f.polls)
            .arg(f.missing)
            .arg(f.noAck)
            .arg(f.bad5A)
            .arg(f.shortAnswers)
            .arg(f.noPad);
    }
    return {};
}

QString stepVerdictText(const TestStep& step)
{
    switch (step.result) {
    case StepResult::Pending:
        return QStringLiteral("not done");
    case StepResult::Passed:
        return QStringLiteral("passed");
    case StepResult::Skipped:
        return QStringLiteral("skipped");
    case StepResult::NotMeasurable:
        return QStringLiteral("not measurable");
    case StepResult::Failed:
        break;
    }
    QStringList why;
    for (const QString& f : step.failures)
        why << (f == QLatin1String("others_pressed")
                    ? f + " (" + buttonNames(step.figures.othersPressed, step.pad).join(' ') + ')'
                    : f);
    return QStringLiteral("FAILED: ") + why.join(QStringLiteral(", "));
}
