// SPDX-License-Identifier: MIT
#include "button_table.h"
#include "guided_test.h"
#include "pad_fields.h"
#include "record_json.h"
#include "test_thresholds.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <cmath>
#include <numbers>

namespace
{

using Buttons = QList<PadButton>;
using Presses = QList<Buttons>;

constexpr int kDualShock2Id = 0x79;

// An answer as a pad sends it: a pressed button's bit is 0, unless the adapter inverts.
ControllerState answer(const Buttons& pressed, int id = kDualShock2Id, int lx = 128, int ly = 128,
                       int rx = 128, int ry = 128, bool activeHigh = false)
{
    std::uint8_t data[2] = {0, 0};
    for (PadButton b : pressed) {
        const ButtonRow& row = buttonRow(b);
        data[row.answerByte - 3] |= std::uint8_t(1u << row.bit);
    }
    if (!activeHigh) {
        data[0] = std::uint8_t(~data[0]);
        data[1] = std::uint8_t(~data[1]);
    }
    QByteArray bytes;
    for (int v : {id, 0x5a, int(data[0]), int(data[1]), rx, ry, lx, ly})
        bytes.append(char(v));
    return decodeAnswer(bytes);
}

// A kind's answer with these fields set, every other field at rest and these buttons held:
// the pad bytes from the ID on, and the 8 bytes the seed poll would give of them.
struct KindAnswer {
    ControllerState seed;
    QByteArray padBytes;
};
KindAnswer kindAnswer(PadKind kind, const QList<FieldValue>& fields, const Buttons& held = {})
{
    const PadKindRow& row = padKindRow(kind);
    QByteArray data(padDataLength(row.id), '\xff');
    data[0] = char(row.restButtons & 0xff);
    data[1] = char(row.restButtons >> 8);
    for (PadButton b : held) {
        const ButtonRow& button = buttonRow(b);
        data[button.answerByte - 3] = char(data[button.answerByte - 3] & ~(1 << button.bit));
    }
    for (const PadField& field : row.fields) {
        int value = field.rest;
        for (const FieldValue& set : fields)
            if (QByteArrayView(set.key) == QByteArrayView(field.key))
                value = set.value;
        putField(field, value, data);
    }
    KindAnswer a;
    a.padBytes = QByteArray(1, char(row.id)) + '\x5a' + data;
    a.seed = decodeAnswer(a.padBytes.leftJustified(kAnswerSize, '\xff', true));
    return a;
}

void take(GuidedTest& test, const KindAnswer& a)
{
    test.takeAnswer(a.seed, a.padBytes, std::nullopt);
}

// The field step of that key under way.
int goToField(GuidedTest& test, const char* key)
{
    const auto& steps = test.record().steps;
    for (int i = 0; i < steps.size(); ++i)
        if (steps[i].kind == StepKind::Field && stepItemName(steps[i]) == QLatin1String(key)) {
            test.goTo(i);
            return i;
        }
    return -1;
}

GuidedTest::AdapterFacts extendedAdapter(std::uint8_t clocks = 0x0f)
{
    return {true, 2, 0x3f, clocks};
}

// A test begun for the pad, moved to the first step of the kind and item.
void goToStep(GuidedTest& test, StepKind kind, int item)
{
    const auto& steps = test.record().steps;
    for (int i = 0; i < steps.size(); ++i)
        if (steps[i].kind == kind && steps[i].item == item)
            return test.goTo(i);
    QFAIL("no such step");
}

int countOf(const TestRecord& record, StepKind kind, bool measurable)
{
    return int(std::count_if(record.steps.begin(), record.steps.end(), [&](const TestStep& s) {
        return s.kind == kind && (s.result != StepResult::NotMeasurable) == measurable;
    }));
}

std::array<std::uint8_t, kPressureCount> pressuresWith(PressureButton button, int value)
{
    std::array<std::uint8_t, kPressureCount> p{};
    p[std::size_t(button)] = std::uint8_t(value);
    return p;
}

// The left stick led round its gate at a reach per degree, then left at rest.
void turnLeftStick(GuidedTest& test, const std::function<double(int)>& reach, int restNoise,
                   int centre = 128)
{
    for (int d = 0; d < 720; d += 3) {
        const double a = d * std::numbers::pi / 180.0;
        const double r = reach(d % 360);
        // A pot off centre stops at its end.
        auto at = [](double v) {
            return std::clamp(int(std::lround(v)), 0, 255);
        };
        test.takeAnswer(answer({}, 0x73, at(centre + r * 127 * std::cos(a)),
                               at(centre - r * 127 * std::sin(a))));
    }
    for (int i = 0; i < 60 && test.current() && test.current()->kind == StepKind::Stick; ++i)
        test.takeAnswer(answer({}, 0x73, centre + (i % 2 ? restNoise : -restNoise), centre));
}

} // namespace

Q_DECLARE_METATYPE(PadKind)
Q_DECLARE_METATYPE(GuidedTest::AdapterFacts)
Q_DECLARE_METATYPE(Presses)
Q_DECLARE_METATYPE(StepResult)
Q_DECLARE_METATYPE(QList<int>)

class TestGuidedTest : public QObject
{
    Q_OBJECT

private slots:
    void stepsOfEachKind_data()
    {
        QTest::addColumn<PadKind>("kind");
        QTest::addColumn<GuidedTest::AdapterFacts>("adapter");
        // buttons, pressures (measurable, not), sticks, motors (measurable, not), bus (m, not),
        // fields
        QTest::addColumn<QList<int>>("counts");
        // The step titles after the buttons and pressures, in order.
        QTest::addColumn<QStringList>("others");
        const GuidedTest::AdapterFacts seed{};
        const QStringList clocks{"bus 62.5 kHz", "bus 125 kHz", "bus 250 kHz", "bus 500 kHz"};
        const QStringList sticks{"stick left", "stick right"};
        const QStringList motors{"motor small", "motor large"};
        QTest::newRow("no pad") << PadKind::None << extendedAdapter() << QList<int>(9, 0)
                                << QStringList{};
        QTest::newRow("digital, seed")
            << PadKind::Digital << seed << QList<int>{14, 0, 0, 0, 0, 0, 0, 1, 0}
            << QStringList{"bus 125 kHz"};
        QTest::newRow("DualShock, seed")
            << PadKind::DualShock << seed << QList<int>{16, 0, 0, 2, 0, 2, 0, 1, 0}
            << sticks + motors + QStringList{"bus 125 kHz"};
        QTest::newRow("DualShock 2, seed")
            << PadKind::DualShock2 << seed << QList<int>{16, 0, 12, 2, 0, 2, 0, 1, 0}
            << sticks + motors + QStringList{"bus 125 kHz"};
        QTest::newRow("DualShock 2, psxpad")
            << PadKind::DualShock2 << extendedAdapter() << QList<int>{16, 12, 0, 2, 2, 0, 4, 0, 0}
            << sticks + motors + clocks;
        QTest::newRow("DualShock, two clocks")
            << PadKind::DualShock << extendedAdapter(0x06) << QList<int>{16, 0, 0, 2, 2, 0, 2, 0, 0}
            << sticks + motors + clocks.mid(1, 2);
        QTest::newRow("digital, psxpad") << PadKind::Digital << extendedAdapter()
                                         << QList<int>{14, 0, 0, 0, 0, 0, 4, 0, 0} << clocks;
        // Nothing in its answer that the table can read: nothing to measure.
        QTest::newRow("unrecognised")
            << PadKind::Unrecognised << extendedAdapter(0x02)
            << QList<int>{0, 0, 0, 0, 0, 0, 0, 1, 0} << QStringList{"bus 125 kHz"};
        QTest::newRow("multitap") << PadKind::Multitap << extendedAdapter()
                                  << QList<int>{0, 0, 0, 0, 0, 0, 0, 1, 0}
                                  << QStringList{"bus 125 kHz"};
        QTest::newRow("analog joystick")
            << PadKind::AnalogJoystick << extendedAdapter()
            << QList<int>{14, 0, 0, 2, 0, 0, 4, 0, 0} << sticks + clocks;
        QTest::newRow("neGcon") << PadKind::NeGcon << extendedAdapter()
                                << QList<int>{8, 0, 0, 0, 0, 0, 4, 0, 4}
                                << QStringList{"field twist", "field i", "field ii", "field l"} +
                                       clocks;
        // Its force feedback is not the motors the adapter maps through configuration.
        QTest::newRow("Jogcon") << PadKind::Jogcon << extendedAdapter()
                                << QList<int>{14, 0, 0, 0, 0, 1, 4, 0, 1}
                                << QStringList{"field dial", "motor small"} + clocks;
        QTest::newRow("mouse") << PadKind::Mouse << extendedAdapter()
                               << QList<int>{2, 0, 0, 0, 0, 0, 4, 0, 2}
                               << QStringList{"field dx", "field dy"} + clocks;
        // Its left arrow is held for good: no step, and never another button pressed.
        QTest::newRow("guitar") << PadKind::Guitar << extendedAdapter()
                                << QList<int>{10, 0, 0, 0, 0, 0, 4, 0, 1}
                                << QStringList{"field whammy"} + clocks;
        QTest::newRow("dance mat") << PadKind::DanceMat << extendedAdapter()
                                   << QList<int>{10, 0, 0, 0, 0, 0, 4, 0, 0} << clocks;
        // Its position needs a picture tube's beam: its buttons alone.
        QTest::newRow("GunCon") << PadKind::GunCon << extendedAdapter()
                                << QList<int>{3, 0, 0, 0, 0, 0, 4, 0, 0} << clocks;
        QTest::newRow("Konami gun")
            << PadKind::KonamiGun << seed << QList<int>{3, 0, 0, 0, 0, 0, 0, 1, 0}
            << QStringList{"bus 125 kHz"};
    }
    void stepsOfEachKind()
    {
        QFETCH(PadKind, kind);
        QFETCH(GuidedTest::AdapterFacts, adapter);
        QFETCH(QList<int>, counts);
        QFETCH(QStringList, others);
        GuidedTest test;
        test.begin(kind, adapter);
        const TestRecord& r = test.record();
        const QList<int> got{
            countOf(r, StepKind::Button, true),    countOf(r, StepKind::Pressure, true),
            countOf(r, StepKind::Pressure, false), countOf(r, StepKind::Stick, true),
            countOf(r, StepKind::Motor, true),     countOf(r, StepKind::Motor, false),
            countOf(r, StepKind::Bus, true),       countOf(r, StepKind::Bus, false),
            countOf(r, StepKind::Field, true)};
        QCOMPARE(got, counts);
        QStringList titles;
        QStringList buttons;
        for (const TestStep& step : r.steps) {
            if (step.kind == StepKind::Button)
                buttons << stepItemName(step);
            else if (step.kind != StepKind::Pressure)
                titles << QLatin1String(stepKindKey(step.kind)) + ' ' + stepItemName(step);
        }
        QCOMPARE(titles, others);
        // The buttons are the row's, by the names the device gives them where they differ.
        QStringList rowButtons;
        const PadKindRow& row = padKindRow(kind);
        for (const KindButton& b : row.buttons)
            if (!heldAtRest(row, b.bit))
                rowButtons << QString::fromLatin1(b.name);
        QCOMPARE(QStringList(buttons).join(' ').toLower(), rowButtons.join(' '));
        // The first step under way is always measurable, and none is for no pad.
        if (stepsWith(r, StepResult::Pending) == 0)
            QVERIFY(!test.current());
        else
            QCOMPARE(test.current()->result, StepResult::Pending);
    }

    // A field from rest to where the person takes it and back: each kind of travel judged.
    void fieldStep_data()
    {
        QTest::addColumn<PadKind>("kind");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<StepResult>("result");
        QTest::addColumn<QStringList>("failures");
        QTest::newRow("twist both ways")
            << PadKind::NeGcon << QByteArray("twist") << QList<int>{128, 60, 5, 128, 200, 250, 131}
            << StepResult::Passed << QStringList{};
        QTest::newRow("twist one way")
            << PadKind::NeGcon << QByteArray("twist") << QList<int>{128, 60, 5, 128}
            << StepResult::Failed << QStringList{"field_end_within"};
        QTest::newRow("I to full")
            << PadKind::NeGcon << QByteArray("i") << QList<int>{0, 40, 180, 250, 10}
            << StepResult::Passed << QStringList{};
        QTest::newRow("I short of full")
            << PadKind::NeGcon << QByteArray("i") << QList<int>{0, 40, 180, 200, 0}
            << StepResult::Failed << QStringList{"field_end_within"};
        QTest::newRow("I stays pressed")
            << PadKind::NeGcon << QByteArray("i") << QList<int>{0, 120, 255, 90}
            << StepResult::Failed << QStringList{"field_rest_within"};
        QTest::newRow("whammy either end")
            << PadKind::Guitar << QByteArray("whammy") << QList<int>{128, 90, 12, 125}
            << StepResult::Passed << QStringList{};
        QTest::newRow("mouse both ways")
            << PadKind::Mouse << QByteArray("dx") << QList<int>{0, 40, 70, -20, -90, 0}
            << StepResult::Passed << QStringList{};
        QTest::newRow("mouse one way")
            << PadKind::Mouse << QByteArray("dx") << QList<int>{0, 80, 90, 0} << StepResult::Failed
            << QStringList{"field_counts_each_way_at_least"};
        QTest::newRow("dial both ways")
            << PadKind::Jogcon << QByteArray("dial") << QList<int>{0, 300, -50, -200, 0}
            << StepResult::Passed << QStringList{};
        QTest::newRow("never read") << PadKind::NeGcon << QByteArray("l") << QList<int>{}
                                    << StepResult::Failed << QStringList{"field_end_within"};
    }
    void fieldStep()
    {
        QFETCH(PadKind, kind);
        QFETCH(QByteArray, key);
        QFETCH(QList<int>, values);
        QFETCH(StepResult, result);
        QFETCH(QStringList, failures);
        GuidedTest test;
        test.begin(kind, extendedAdapter());
        const int at = goToField(test, key.constData());
        QVERIFY(at >= 0);
        for (int v : values)
            if (test.currentIndex() == at)
                take(test, kindAnswer(kind, {{key.constData(), v}}));
        if (test.currentIndex() == at)
            test.finishStep(); // the person judges it on what was seen
        const TestStep& step = test.record().steps[at];
        QCOMPARE(QStringList(step.failures), failures);
        QCOMPARE(step.result, result);
        QCOMPARE(step.figures.othersPressed, 0);
        // The record keeps the figures whole.
        const auto back = recordFromJson(recordJson(test.record()));
        QVERIFY(back);
        QCOMPARE(back->steps[at], step);
    }

    // A mat is stood on: the opposite arrow with the step's own is how it is played. On a pad
    // it is a short; another button is one on both.
    void oppositeArrows_data()
    {
        QTest::addColumn<PadKind>("kind");
        QTest::addColumn<Buttons>("with");
        QTest::addColumn<QStringList>("others");
        QTest::newRow("mat, down with up")
            << PadKind::DanceMat << Buttons{PadButton::Down} << QStringList{};
        QTest::newRow("mat, left with up")
            << PadKind::DanceMat << Buttons{PadButton::Left} << QStringList{"Left"};
        QTest::newRow("pad, down with up")
            << PadKind::Digital << Buttons{PadButton::Down} << QStringList{"Down"};
    }
    void oppositeArrows()
    {
        QFETCH(PadKind, kind);
        QFETCH(Buttons, with);
        QFETCH(QStringList, others);
        GuidedTest test;
        test.begin(kind, extendedAdapter());
        goToStep(test, StepKind::Button, int(PadButton::Up));
        const int at = test.currentIndex();
        take(test, kindAnswer(kind, {}));
        take(test, kindAnswer(kind, {}, Buttons{PadButton::Up} + with));
        take(test, kindAnswer(kind, {}));
        const TestStep& step = test.record().steps[at];
        QCOMPARE(step.result, others.isEmpty() ? StepResult::Passed : StepResult::Failed);
        QCOMPARE(QStringList(buttonNames(step.figures.othersPressed)), others);
    }

    // A guitar's left arrow, held for good, is no stuck button; the buttons are its frets.
    void guitarHeldArrow()
    {
        GuidedTest test;
        test.begin(PadKind::Guitar, extendedAdapter());
        const TestStep* first = test.current();
        QVERIFY(first);
        QCOMPARE(stepItemName(*first), QStringLiteral("green"));
        const int at = test.currentIndex();
        take(test, kindAnswer(PadKind::Guitar, {}));
        take(test, kindAnswer(PadKind::Guitar, {}, {PadButton::R2}));
        take(test, kindAnswer(PadKind::Guitar, {}));
        QCOMPARE(test.record().steps[at].result, StepResult::Passed);
        QCOMPARE(test.record().steps[at].figures.othersPressed, 0);
        // Red's step with blue held too: blue is named as the guitar labels it, and read back.
        const int red = test.currentIndex();
        QCOMPARE(stepItemName(*test.current()), QStringLiteral("red"));
        take(test, kindAnswer(PadKind::Guitar, {}, {PadButton::Circle, PadButton::Cross}));
        take(test, kindAnswer(PadKind::Guitar, {}));
        const TestStep& step = test.record().steps[red];
        QCOMPARE(step.result, StepResult::Failed);
        QCOMPARE(QStringList(buttonNames(step.figures.othersPressed, PadKind::Guitar)),
                 QStringList{"blue"});
        const QByteArray json = recordJson(test.record());
        const QJsonArray steps = QJsonDocument::fromJson(json)["steps"].toArray();
        QCOMPARE(steps[red]["figures"]["others_pressed"].toArray(), QJsonArray{"blue"});
        const auto back = recordFromJson(json);
        QVERIFY(back);
        QCOMPARE(back->steps[red], step);
    }

    void buttonStep_data()
    {
        QTest::addColumn<Presses>("answers");
        QTest::addColumn<bool>("activeHigh");
        QTest::addColumn<StepResult>("result");
        QTest::addColumn<QStringList>("others");
        using B = PadButton;
        QTest::newRow("pressed and let go") << Presses{{}, {B::Cross}, {B::Cross}, {}} << false
                                            << StepResult::Passed << QStringList{};
        QTest::newRow("inverting adapter")
            << Presses{{}, {B::Cross}, {}} << true << StepResult::Passed << QStringList{};
        QTest::newRow("stuck L1") << Presses{{B::L1}, {B::L1, B::Cross}, {B::L1}} << false
                                  << StepResult::Failed << QStringList{"L1"};
        QTest::newRow("shorted to Square") << Presses{{}, {B::Cross, B::Square}, {}} << false
                                           << StepResult::Failed << QStringList{"Square"};
        QTest::newRow("another pressed before") << Presses{{B::Start}, {}, {B::Cross}, {}} << false
                                                << StepResult::Failed << QStringList{"Start"};
        QTest::newRow("not yet let go")
            << Presses{{}, {B::Cross}, {B::Cross}} << false << StepResult::Pending << QStringList{};
        QTest::newRow("another button alone")
            << Presses{{B::Circle}, {}} << false << StepResult::Pending << QStringList{"Circle"};
    }
    void buttonStep()
    {
        QFETCH(Presses, answers);
        QFETCH(bool, activeHigh);
        QFETCH(StepResult, result);
        QFETCH(QStringList, others);
        GuidedTest test(activeHigh);
        test.begin(PadKind::DualShock2, extendedAdapter());
        goToStep(test, StepKind::Button, int(PadButton::Cross));
        const int at = test.currentIndex();
        for (const Buttons& pressed : answers)
            test.takeAnswer(answer(pressed, kDualShock2Id, 128, 128, 128, 128, activeHigh));
        const TestStep& step = test.record().steps[at];
        QCOMPARE(step.result, result);
        QCOMPARE(QStringList(buttonNames(step.figures.othersPressed)), others);
        if (result != StepResult::Pending)
            QVERIFY(test.currentIndex() != at);
    }

    void pressureStep_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<StepResult>("result");
        QTest::addColumn<QStringList>("failures");
        QTest::newRow("light to full")
            << QList<int>{0, 8, 30, 90, 200, 255, 255, 0} << StepResult::Passed << QStringList{};
        QTest::newRow("never leaves soft")
            << QList<int>{0, 8, 20, 40, 0} << StepResult::Failed
            << QStringList{"pressure_bands_reached", "pressure_hardest_at_least"};
        QTest::newRow("soft to hard") << QList<int>{0, 10, 255, 0} << StepResult::Failed
                                      << QStringList{"pressure_bands_reached"};
        QTest::newRow("nothing then high")
            << QList<int>{0, 0, 120, 255, 0} << StepResult::Failed
            << QStringList{"pressure_bands_reached", "pressure_lightest_at_most"};
        QTest::newRow("never pressed")
            << QList<int>{0, 0, 0} << StepResult::Failed
            << QStringList{"pressure_bands_reached", "pressure_lightest_at_most",
                           "pressure_hardest_at_least"};
    }
    void pressureStep()
    {
        QFETCH(QList<int>, values);
        QFETCH(StepResult, result);
        QFETCH(QStringList, failures);
        GuidedTest test;
        test.begin(PadKind::DualShock2, extendedAdapter());
        goToStep(test, StepKind::Pressure, int(PressureButton::R2));
        const int at = test.currentIndex();
        for (int v : values)
            test.takeAnswer(answer(v ? Buttons{PadButton::R2} : Buttons{}),
                            pressuresWith(PressureButton::R2, v));
        if (test.currentIndex() == at)
            test.finishStep(); // the person gives up with what was seen
        const TestStep& step = test.record().steps[at];
        QCOMPARE(step.result, result);
        QCOMPARE(QStringList(step.failures), failures);
    }

    void stickStep_data()
    {
        QTest::addColumn<double>("dentReach"); // between 90 and 180 degrees
        QTest::addColumn<int>("restNoise");
        QTest::addColumn<int>("centre");
        QTest::addColumn<StepResult>("result");
        QTest::addColumn<QStringList>("failures");
        QTest::newRow("round the gate") << 1.0 << 2 << 128 << StepResult::Passed << QStringList{};
        QTest::newRow("dent") << 0.6 << 2 << 128 << StepResult::Failed
                              << QStringList{"stick_gate_share_at_least"};
        QTest::newRow("worn potentiometer")
            << 1.0 << 12 << 128 << StepResult::Failed << QStringList{"stick_noise_at_most"};
        QTest::newRow("off centre")
            << 1.0 << 2 << 150 << StepResult::Failed
            << QStringList{"stick_centre_off_at_most", "stick_lowest_at_most",
                           "stick_gate_share_at_least"};
    }
    void stickStep()
    {
        QFETCH(double, dentReach);
        QFETCH(int, restNoise);
        QFETCH(int, centre);
        QFETCH(StepResult, result);
        QFETCH(QStringList, failures);
        GuidedTest test;
        test.begin(PadKind::DualShock, extendedAdapter());
        goToStep(test, StepKind::Stick, int(Stick::Left));
        const int at = test.currentIndex();
        turnLeftStick(
            test, [&](int d) { return d > 90 && d < 180 ? dentReach : 1.0; }, restNoise, centre);
        if (test.currentIndex() == at)
            test.finishStep();
        const TestStep& step = test.record().steps[at];
        QCOMPARE(QStringList(step.failures).join(' '), failures.join(' '));
        QCOMPARE(step.result, result);
    }

    void motorStep_data()
    {
        QTest::addColumn<bool>("adapterAnswers");
        QTest::addColumn<bool>("felt");
        QTest::addColumn<QStringList>("failures");
        QTest::newRow("turns") << true << true << QStringList{};
        QTest::newRow("not felt") << true << false << QStringList{"motor_not_felt"};
        QTest::newRow("adapter silent") << false << true << QStringList{"motor_not_confirmed"};
    }
    void motorStep()
    {
        QFETCH(bool, adapterAnswers);
        QFETCH(bool, felt);
        QFETCH(QStringList, failures);
        GuidedTest test;
        test.begin(PadKind::DualShock2, extendedAdapter());
        goToStep(test, StepKind::Motor, int(Motor::Large));
        const int at = test.currentIndex();
        QCOMPARE(test.wantedMotors(), (MotorState{false, 255}));
        if (adapterAnswers)
            test.takeMotors(*test.wantedMotors());
        test.personFelt(felt);
        QCOMPARE(test.wantedMotors(), MotorState{});
        if (adapterAnswers)
            test.takeMotors(MotorState{});
        else
            test.finishStep();
        QVERIFY(test.currentIndex() != at);
        QCOMPARE(QStringList(test.record().steps[at].failures), failures);
        QVERIFY(!test.wantedMotors() || test.current()->kind == StepKind::Motor);
    }

    void busStep_data()
    {
        QTest::addColumn<int>("noAckAt"); // -1 none
        QTest::addColumn<bool>("missingOne");
        QTest::addColumn<StepResult>("result");
        QTest::newRow("clean") << -1 << false << StepResult::Passed;
        QTest::newRow("one without ACK") << 20 << false << StepResult::Failed;
        QTest::newRow("one missing") << -1 << true << StepResult::Failed;
    }
    void busStep()
    {
        QFETCH(int, noAckAt);
        QFETCH(bool, missingOne);
        QFETCH(StepResult, result);
        GuidedTest test;
        test.begin(PadKind::Digital, extendedAdapter());
        goToStep(test, StepKind::Bus, int(BusClock::Khz250));
        const int at = test.currentIndex();
        QCOMPARE(test.wantedClock(), BusClock::Khz250);
        FullPoll clean;
        clean.padBytes = QByteArray::fromHex("415aff ff");
        clean.seedAnswer = answer({}, 0x41);
        // Polls before the clock is set belong to the clock before.
        test.takeFullPoll(clean);
        QCOMPARE(test.record().steps[at].figures.polls, 0);
        test.takeBusClock(BusClock::Khz125);
        test.takeFullPoll(clean);
        QCOMPARE(test.record().steps[at].figures.polls, 0);
        test.takeBusClock(BusClock::Khz250);
        const int polls = int(thresholdValue(Threshold::BusPollsPerClock));
        for (int i = 0; i < polls && test.currentIndex() == at; ++i) {
            if (missingOne && i == 3) {
                test.takeMissingPoll();
                continue;
            }
            FullPoll p = clean;
            if (i == noAckAt) {
                p.busResult = kBusNoAck;
                p.padBytes = QByteArray::fromHex("a0");
                // Garbled bytes read as buttons would be a stuck button that is not there.
                p.seedAnswer = answer({PadButton::Start, PadButton::L1}, 0xa0);
            }
            test.takeFullPoll(p);
        }
        const TestStep& step = test.record().steps[at];
        QCOMPARE(step.figures.polls, polls);
        QCOMPARE(step.result, result);
        QCOMPARE(step.figures.noAck, noAckAt >= 0 ? 1 : 0);
        QCOMPARE(step.figures.othersPressed, 0);
        QCOMPARE(test.record().padId, 0x41);
    }

    void skipRepeatAndGoTo()
    {
        GuidedTest test;
        test.begin(PadKind::DualShock2, GuidedTest::AdapterFacts{});
        const int first = test.currentIndex();
        test.skipStep();
        QCOMPARE(test.record().steps[first].result, StepResult::Skipped);
        QCOMPARE(test.currentIndex(), first + 1);
        test.takeAnswer(answer({PadButton::Start}));
        test.repeatStep();
        QCOMPARE(test.currentIndex(), first + 1);
        QCOMPARE(test.current()->figures, StepFigures{});
        QCOMPARE(test.current()->attempts, 1);
        // A step the adapter cannot measure cannot be started.
        const auto& steps = test.record().steps;
        const auto pressure = std::find_if(steps.begin(), steps.end(), [](const TestStep& s) {
            return s.kind == StepKind::Pressure;
        });
        QCOMPARE(pressure->result, StepResult::NotMeasurable);
        test.goTo(int(pressure - steps.begin()));
        QCOMPARE(test.currentIndex(), first + 1);
        // The skipped one can be done after all.
        test.goTo(first);
        QCOMPARE(test.current()->result, StepResult::Pending);
    }

    void everyStepEnds()
    {
        GuidedTest test;
        test.begin(PadKind::DualShock, GuidedTest::AdapterFacts{});
        int guard = 0;
        while (test.current() && ++guard < 100)
            test.skipStep();
        QVERIFY(test.finished());
        QCOMPARE(stepsWith(test.record(), StepResult::Pending), 0);
    }

    void recordSurvivesAndGoesOn_data()
    {
        QTest::addColumn<PadKind>("nextPad");
        QTest::addColumn<bool>("kept");
        QTest::newRow("same pad") << PadKind::DualShock2 << true;
        QTest::newRow("another kind") << PadKind::DualShock << false;
    }
    void recordSurvivesAndGoesOn()
    {
        QFETCH(PadKind, nextPad);
        QFETCH(bool, kept);
        GuidedTest test;
        test.begin(PadKind::DualShock2, extendedAdapter());
        test.record().serial = QStringLiteral("SN-0042 ő");
        test.record().note = QStringLiteral("left stick\nreplaced");
        test.record().date = QDateTime(QDate(2026, 12, 30), QTime(10, 20, 30), Qt::UTC);
        const int first = test.currentIndex();
        const PadButton button = static_cast<PadButton>(test.current()->item);
        test.takeAnswer(answer({button, PadButton::L2}));
        test.takeAnswer(answer({}));
        goToStep(test, StepKind::Pressure, int(PressureButton::Cross));
        for (int v : {10, 100, 255, 0})
            test.takeAnswer(answer({PadButton::Cross}), pressuresWith(PressureButton::Cross, v));
        goToStep(test, StepKind::Stick, int(Stick::Right));
        for (int i = 0; i < 5; ++i)
            test.takeAnswer(answer({}, 0x79, 128, 128, 200, 40 + i));

        const QByteArray json = recordJson(test.record());
        const std::optional<TestRecord> back = recordFromJson(json);
        QVERIFY(back);
        QCOMPARE(*back, test.record());

        // The program went away; the next one goes on from the file.
        GuidedTest again;
        again.restore(*back);
        again.begin(nextPad, extendedAdapter());
        const auto& steps = again.record().steps;
        QCOMPARE(steps[first].result, kept ? StepResult::Failed : StepResult::Pending);
        if (kept) {
            QCOMPARE(QStringList(buttonNames(steps[first].figures.othersPressed)),
                     QStringList{"L2"});
            QCOMPARE(again.currentIndex(), first + 1);
            // The stick step was cut short: it starts again.
            for (const TestStep& s : steps)
                if (s.kind == StepKind::Stick)
                    QCOMPARE(s.figures, StepFigures{});
        } else {
            QCOMPARE(again.currentIndex(), 0);
        }
        QCOMPARE(again.record().serial, QStringLiteral("SN-0042 ő"));
    }

    // docs/diagnosis.md quotes the one table, row by row, in its order.
    void thresholdsAsDocumented()
    {
        QFile doc(QStringLiteral(PSXPAD_SOURCE_DIR "/docs/diagnosis.md"));
        QVERIFY(doc.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(doc.readAll());
        const qsizetype section = text.indexOf(QLatin1String("## The guided test"));
        QVERIFY(section >= 0);
        qsizetype at = section;
        for (const ThresholdRow& row : kThresholdTable) {
            const QString line = QStringLiteral("| `%1` | %2 | %3 | %4 |")
                                     .arg(QLatin1String(row.key))
                                     .arg(row.value)
                                     .arg(QLatin1String(row.unit), QLatin1String(row.origin));
            const qsizetype found = text.indexOf(line, at);
            QVERIFY2(found > at, qPrintable(line));
            at = found;
        }
        // And no row the table does not have.
        const qsizetype head = text.indexOf(QLatin1String("| Threshold | Value |"), section);
        QVERIFY(head > 0);
        const QString block = text.mid(head, text.indexOf(QLatin1String("\n\n"), head) - head);
        QCOMPARE(block.count(QLatin1String("\n| `")), qsizetype(kThresholdCount));
    }

    void recordRefusesWhatItDoesNotKnow_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::newRow("newer version")
            << QByteArray("\"version\": 2") << QByteArray("\"version\": 3");
        QTest::newRow("other format") << QByteArray("psxpad-guided-test") << QByteArray("other");
        QTest::newRow("unknown step") << QByteArray("\"button\"") << QByteArray("\"knob\"");
        QTest::newRow("cut short") << QByteArray("\"steps\"") << QByteArray("\"st");
    }
    void recordRefusesWhatItDoesNotKnow()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        GuidedTest test;
        test.begin(PadKind::Digital, GuidedTest::AdapterFacts{});
        QByteArray json = recordJson(test.record());
        QVERIFY(recordFromJson(json));
        QVERIFY(json.contains(from));
        if (QTest::currentDataTag() == QByteArray("cut short"))
            json.truncate(json.indexOf(from) + 3);
        else
            json.replace(from, to);
        QVERIFY(!recordFromJson(json));
    }
};

QTEST_GUILESS_MAIN(TestGuidedTest)
#include "tst_guided_test.moc"
