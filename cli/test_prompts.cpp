// SPDX-License-Identifier: MIT
#include "test_prompts.h"

#include "step_text.h"

QByteArray stepPrompt(const TestStep& step, int index, int count)
{
    const QString name = stepItemName(step);
    QString what;
    switch (step.kind) {
    case StepKind::Button:
        what = QStringLiteral("press %1 and let it go").arg(name);
        break;
    case StepKind::Pressure:
        what = QStringLiteral("press %1 slowly from a light touch to fully home, then let it go")
                   .arg(name);
        break;
    case StepKind::Stick:
        what = QStringLiteral("leave the %1 stick alone 2 s, turn it slowly round its gate "
                              "twice, let it go")
                   .arg(name);
        break;
    case StepKind::Motor:
        what = QStringLiteral("the %1 motor is on: does it turn? y or n").arg(name);
        break;
    case StepKind::Bus:
        what = QStringLiteral("leave the pad alone: polls at %1").arg(name);
        break;
    case StepKind::Field:
        switch (stepField(step).travel) {
        case FieldTravel::BothEnds:
            what = QStringLiteral("turn %1 slowly to one end, then to the other, and let it go")
                       .arg(name);
            break;
        case FieldTravel::FullEnd:
            what =
                QStringLiteral("press %1 slowly from rest to fully home, then let it go").arg(name);
            break;
        case FieldTravel::OneEnd:
        case FieldTravel::None:
            what = QStringLiteral("move %1 slowly as far as it goes, then let it go").arg(name);
            break;
        case FieldTravel::BothWays:
            what = QStringLiteral("move %1 one way and back the other, a hand's breadth or a few "
                                  "turns each, then hold it still")
                       .arg(name);
            break;
        }
        break;
    }
    return QStringLiteral("[%1/%2] %3: %4\n")
        .arg(index + 1)
        .arg(count)
        .arg(stepTitle(step), what)
        .toUtf8();
}

QByteArray testKeysLine()
{
    return "keys: Enter judge the step now, s skip, r repeat, b back, y/n the motor turns or "
           "not, p write the report, q end; serial TEXT, note TEXT\n";
}
