// SPDX-License-Identifier: MIT
#include "guided_test_texts.h"

#include <QStringList>

namespace
{
QString itemHu(const TestStep& step)
{
    switch (step.kind) {
    case StepKind::Stick:
        return step.item == int(Stick::Left) ? QStringLiteral("bal") : QStringLiteral("jobb");
    case StepKind::Motor:
        return step.item == int(Motor::Small) ? QStringLiteral("kis") : QStringLiteral("nagy");
    default:
        return stepItemName(step);
    }
}

QString axisHu(const char* name, const AxisSummary& a)
{
    return QStringLiteral("%1: közép %2, zaj %3, %4–%5")
        .arg(QLatin1String(name))
        .arg(a.centre)
        .arg(a.noise)
        .arg(a.lowest)
        .arg(a.highest);
}
} // namespace

QString stepTitleHu(const TestStep& step)
{
    switch (step.kind) {
    case StepKind::Button:
        return QStringLiteral("Gomb: ") + itemHu(step);
    case StepKind::Pressure:
        return QStringLiteral("Nyomás: ") + itemHu(step);
    case StepKind::Stick:
        return itemHu(step) + QStringLiteral(" kar");
    case StepKind::Motor:
        return itemHu(step) + QStringLiteral(" motor");
    case StepKind::Bus:
        return QStringLiteral("Busz: ") + itemHu(step);
    case StepKind::Field:
        return QStringLiteral("Bemenet: ") + itemHu(step);
    }
    return {};
}

QString stepPromptHu(const TestStep& step)
{
    switch (step.kind) {
    case StepKind::Button:
        return QStringLiteral("Nyomja meg a(z) %1 gombot, majd engedje el.").arg(itemHu(step));
    case StepKind::Pressure:
        return QStringLiteral("Nyomja a(z) %1 gombot lassan, finomtól ütközésig, majd engedje el.")
            .arg(itemHu(step));
    case StepKind::Stick:
        return QStringLiteral("Hagyja a %1 kart 2 mp-ig, forgassa lassan kétszer körbe, "
                              "majd engedje el.")
            .arg(itemHu(step));
    case StepKind::Motor:
        return QStringLiteral("A %1 motor be van kapcsolva. Forog? (I: igen, N: nem)")
            .arg(itemHu(step));
    case StepKind::Bus:
        return QStringLiteral("Ne nyúljon a kontrollerhez: mérés %1 órajelen.").arg(itemHu(step));
    case StepKind::Field:
        switch (stepField(step).travel) {
        case FieldTravel::BothEnds:
            return QStringLiteral("Fordítsa a(z) %1 bemenetet lassan az egyik végéig, majd a "
                                  "másikig, aztán engedje el.")
                .arg(itemHu(step));
        case FieldTravel::FullEnd:
            return QStringLiteral("Nyomja a(z) %1 bemenetet lassan nyugalomból ütközésig, majd "
                                  "engedje el.")
                .arg(itemHu(step));
        case FieldTravel::OneEnd:
        case FieldTravel::None:
            return QStringLiteral("Mozdítsa a(z) %1 bemenetet lassan ütközésig, majd engedje el.")
                .arg(itemHu(step));
        case FieldTravel::BothWays:
            return QStringLiteral("Mozgassa a(z) %1 bemenetet egyik, majd a másik irányba "
                                  "(egy tenyérnyit vagy néhány fordulatot), aztán tartsa "
                                  "mozdulatlanul.")
                .arg(itemHu(step));
        }
        return {};
    }
    return {};
}

QString stepResultHu(const TestStep& step)
{
    switch (step.result) {
    case StepResult::Pending:
        return QStringLiteral("hátra van");
    case StepResult::Passed:
        return QStringLiteral("jó");
    case StepResult::Failed:
        break;
    case StepResult::Skipped:
        return QStringLiteral("kihagyva");
    case StepResult::NotMeasurable:
        return QStringLiteral("ezzel az adapterrel nem mérhető");
    }
    QString text = QStringLiteral("HIBÁS");
    if (step.figures.othersPressed)
        text += QStringLiteral(" (más gomb is: ") +
                QStringList(buttonNames(step.figures.othersPressed, step.pad)).join(' ') + ')';
    return text;
}

QString stepFiguresHu(const TestStep& step)
{
    const StepFigures& f = step.figures;
    if (step.result == StepResult::NotMeasurable)
        return {};
    switch (step.kind) {
    case StepKind::Button:
        return QStringLiteral("lenyomva %1 válaszban a(z) %2-ből")
            .arg(f.pressedAnswers)
            .arg(f.answers);
    case StepKind::Pressure: {
        QStringList bands;
        for (const auto& [bit, name] : {std::pair{2, "L"}, {4, "K"}, {8, "E"}})
            if (f.bands & bit)
                bands << QLatin1String(name);
        const QString none = QStringLiteral("–");
        return QStringLiteral("min %1, max %2, sáv %3")
            .arg(f.lowest < 0 ? none : QString::number(f.lowest))
            .arg(f.highest < 0 ? none : QString::number(f.highest))
            .arg(bands.isEmpty() ? none : bands.join(' '));
    }
    case StepKind::Stick:
        return QStringLiteral("%1; %2; kör %3 %")
            .arg(axisHu("X", f.x), axisHu("Y", f.y))
            .arg(qRound(f.gate * 100));
    case StepKind::Motor:
        return QStringLiteral("be: %1, ki: %2")
            .arg(f.confirmedOn ? QStringLiteral("nyugtázva") : QStringLiteral("–"),
                 f.confirmedOff ? QStringLiteral("nyugtázva") : QStringLiteral("–"));
    case StepKind::Bus:
        return QStringLiteral("%1 / %2 csere hibátlan").arg(f.clean).arg(f.polls);
    case StepKind::Field:
        if (stepField(step).travel == FieldTravel::BothWays)
            return QStringLiteral("le %1, fel %2").arg(f.movedDown).arg(f.movedUp);
        if (!f.fieldSeen)
            return QStringLiteral("–");
        return QStringLiteral("min %1, max %2, most %3")
            .arg(f.fieldLowest)
            .arg(f.fieldHighest)
            .arg(f.fieldLatest);
    }
    return {};
}
