// SPDX-License-Identifier: MIT
#include "guided_test.h"

#include "button_table.h"
#include "pad_fields.h"
#include "pressure_band.h"
#include "test_thresholds.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace
{

constexpr std::uint16_t bitOf(PadButton button)
{
    return std::uint16_t(1u << unsigned(button));
}

MotorState motorOn(Motor motor)
{
    return motor == Motor::Small ? MotorState{true, 0} : MotorState{false, 255};
}

const char* key(Threshold threshold)
{
    return thresholdRow(threshold).key;
}

bool atRest(int value)
{
    return std::abs(value - 128) <= StickStats::kRestBand;
}

void judgeAxis(const AxisSummary& axis, QList<QString>& failures)
{
    auto fail = [&failures](Threshold t) {
        if (!failures.contains(QLatin1String(key(t))))
            failures.append(QString::fromLatin1(key(t)));
    };
    if (std::abs(axis.centre - 128) > thresholdValue(Threshold::StickCentreOffAtMost))
        fail(Threshold::StickCentreOffAtMost);
    if (axis.noise > thresholdValue(Threshold::StickNoiseAtMost))
        fail(Threshold::StickNoiseAtMost);
    if (axis.lowest > thresholdValue(Threshold::StickLowestAtMost))
        fail(Threshold::StickLowestAtMost);
    if (axis.highest < thresholdValue(Threshold::StickHighestAtLeast))
        fail(Threshold::StickHighestAtLeast);
}

bool hasField(const PadKindRow& row, const char* name)
{
    return std::any_of(row.fields.begin(), row.fields.end(), [name](const PadField& f) {
        return QByteArrayView(f.key) == QByteArrayView(name);
    });
}

// Whether an answer with this ID carries the row's own data: its fields are where the row says.
bool answerOfRow(const PadKindRow& row, std::uint8_t id)
{
    return id == row.id || (row.wholeFamily && (id & 0xf0) == (row.id & 0xf0));
}

int fieldTop(const PadField& field)
{
    return (1 << std::popcount(field.mask)) - 1;
}

void judgeField(const TestStep& step, QList<QString>& failures)
{
    auto fail = [&failures](Threshold t) {
        failures.append(QString::fromLatin1(key(t)));
    };
    const StepFigures& f = step.figures;
    const PadField& field = stepField(step);
    if (field.travel == FieldTravel::BothWays) {
        const double each = thresholdValue(Threshold::FieldCountsEachWayAtLeast);
        if (f.movedDown < each || f.movedUp < each)
            fail(Threshold::FieldCountsEachWayAtLeast);
        return;
    }
    const double within = thresholdValue(Threshold::FieldEndWithin);
    const bool low = f.fieldSeen && f.fieldLowest <= within;
    const bool high = f.fieldSeen && f.fieldHighest >= fieldTop(field) - within;
    // A field that rests nearer its low end goes to its high one, and the other way round.
    const bool restsLow = int(field.rest) <= fieldTop(field) - int(field.rest);
    bool ends = false;
    switch (field.travel) {
    case FieldTravel::BothEnds:
        ends = low && high;
        break;
    case FieldTravel::FullEnd:
        ends = restsLow ? high : low;
        break;
    case FieldTravel::OneEnd:
        ends = low || high;
        break;
    case FieldTravel::None:
    case FieldTravel::BothWays:
        break;
    }
    if (!ends)
        fail(Threshold::FieldEndWithin);
    if (f.fieldSeen && !fieldAtRest(field, f.fieldLatest))
        fail(Threshold::FieldRestWithin);
}

} // namespace

PadButton buttonOfPressure(PressureButton button)
{
    return pressureRow(button).button;
}

bool fieldAtRest(const PadField& field, int value)
{
    return std::abs(value - int(field.rest)) <= thresholdValue(Threshold::FieldRestWithin);
}

void GuidedTest::begin(PadKind kind, const AdapterFacts& adapter)
{
    QList<TestStep> plan;
    auto add = [&plan, kind](StepKind stepKind, int item, bool measurable) {
        TestStep step;
        step.kind = stepKind;
        step.item = item;
        step.pad = kind;
        step.result = measurable ? StepResult::Pending : StepResult::NotMeasurable;
        plan.append(step);
    };
    const PadKindRow& row = padKindRow(kind);
    // A kind whose answer the table cannot read (an unknown ID) has nothing to measure.
    const bool readable = !row.buttons.empty() || !row.fields.empty();
    if (kind != PadKind::None) {
        for (const KindButton& button : row.buttons) {
            // A button the kind holds down for good (a guitar's left arrow) is no button to press.
            if (!heldAtRest(row, button.bit))
                add(StepKind::Button, int(button.bit), true);
        }
        if (row.pressures)
            for (const PressureRow& p : pressureRows())
                add(StepKind::Pressure, int(p.pressure),
                    adapter.extended && (adapter.capabilities & kCanMode));
        if (hasField(row, "lx") && hasField(row, "ly"))
            add(StepKind::Stick, int(Stick::Left), true);
        if (hasField(row, "rx") && hasField(row, "ry"))
            add(StepKind::Stick, int(Stick::Right), true);
        for (std::size_t i = 0; i < row.fields.size(); ++i)
            if (row.fields[i].travel != FieldTravel::None)
                add(StepKind::Field, int(i), true);
        // The adapter maps the motors through the configuration commands.
        const bool motors =
            adapter.extended && (adapter.capabilities & kCanMotors) && row.configurable;
        for (int m = 0; m < row.motors && m <= int(Motor::Large); ++m)
            add(StepKind::Motor, m, motors);
        const bool clocks = readable && adapter.extended && (adapter.capabilities & kCanBusClock) &&
                            adapter.clocks != 0;
        if (clocks) {
            for (int c = 0; c < kBusClockCount; ++c)
                if (adapter.clocks & (1 << c))
                    add(StepKind::Bus, c, true);
        } else {
            add(StepKind::Bus, int(BusClock::Khz125), false);
        }
    }
    // What a record read back holds for the same pad is kept: the test goes on where it was.
    if (m_record.kind == kind) {
        for (TestStep& step : plan) {
            if (step.result == StepResult::NotMeasurable)
                continue;
            for (const TestStep& old : m_record.steps) {
                if (old.kind == step.kind && old.item == step.item &&
                    old.result != StepResult::NotMeasurable)
                    step = old;
            }
            // A step cut short starts again: its stick traces were not kept.
            if (step.result == StepResult::Pending)
                step.figures = {};
        }
    }
    m_record.kind = kind;
    m_record.extendedAdapter = adapter.extended;
    m_record.adapterProtocol = adapter.protocol;
    m_record.adapterClocks = adapter.clocks;
    if (!m_record.date.isValid())
        m_record.date = QDateTime::currentDateTimeUtc();
    m_record.steps = plan;
    m_begun = true;
    m_current = -1;
    nextPending();
}

const TestStep* GuidedTest::current() const
{
    return m_current < 0 ? nullptr : &m_record.steps[m_current];
}

std::uint16_t GuidedTest::pressedButtons(QByteArrayView data) const
{
    // Fewer than the two button bytes: nothing is read as held either way.
    if (data.size() < 2)
        return 0;
    const PadKindRow& row = padKindRow(m_record.kind);
    std::uint16_t buttons = 0;
    for (const KindButton& button : row.buttons)
        if (!heldAtRest(row, button.bit) && buttonHeld(data, button.bit) != m_activeHigh)
            buttons |= bitOf(button.bit);
    return buttons;
}

int GuidedTest::ownButton(const TestStep& step) const
{
    if (step.kind == StepKind::Button)
        return step.item;
    if (step.kind == StepKind::Pressure)
        return int(buttonOfPressure(static_cast<PressureButton>(step.item)));
    return -1;
}

std::uint16_t GuidedTest::allowedWith(const TestStep& step) const
{
    const int own = ownButton(step);
    if (own < 0)
        return 0;
    const auto button = static_cast<PadButton>(own);
    std::uint16_t allowed = bitOf(button);
    // A mat is stood on with both feet: opposite arrows at once are how it is played.
    if (padKindRow(m_record.kind).sign == KindSign::OppositeArrows)
        allowed |= bitOf(oppositeArrow(button));
    return allowed;
}

void GuidedTest::takeAnswer(
    const ControllerState& answer,
    const std::optional<std::array<std::uint8_t, kPressureCount>>& pressures)
{
    takeAnswer(answer,
               QByteArrayView(reinterpret_cast<const char*>(answer.bytes.data()), kAnswerSize),
               pressures);
}

void GuidedTest::takeAnswer(
    const ControllerState& answer, QByteArrayView padBytes,
    const std::optional<std::array<std::uint8_t, kPressureCount>>& pressures)
{
    m_record.padId = answer.psxid;
    if (m_current < 0)
        return;
    TestStep& step = m_record.steps[m_current];
    StepFigures& f = step.figures;
    ++f.answers;
    const std::uint8_t id = padBytes.isEmpty() ? 0xff : std::uint8_t(padBytes[0]);
    const QByteArrayView data =
        padBytes.size() > 2
            ? padBytes.sliced(2, std::min<qsizetype>(padBytes.size() - 2, padDataLength(id)))
            : QByteArrayView();
    const std::uint16_t buttons = pressedButtons(data);
    const int own = ownButton(step);
    const std::uint16_t ownBit = own < 0 ? 0 : bitOf(static_cast<PadButton>(own));
    f.othersPressed |= std::uint16_t(buttons & ~allowedWith(step));
    if (buttons & ownBit)
        ++f.pressedAnswers;

    switch (step.kind) {
    case StepKind::Button:
        if (buttons & ownBit) {
            m_ownSeenPressed = true;
        } else if (m_ownSeenPressed) {
            finishStep(); // pressed and let go
        }
        return;
    case StepKind::Pressure: {
        if (!pressures) {
            ++f.withoutPressure;
            return;
        }
        const int value = (*pressures)[std::size_t(step.item)];
        if (value > 0) {
            m_ownSeenPressed = true;
            f.lowest = f.lowest < 0 ? value : std::min(f.lowest, value);
            f.highest = std::max(f.highest, value);
            f.bands |= bandBit(pressureBand(std::uint8_t(value)));
        } else if (m_ownSeenPressed && judge(step).isEmpty()) {
            finishStep(); // the whole range, and let go
        }
        return;
    }
    case StepKind::Stick:
        takeStick(answer);
        return;
    case StepKind::Field:
        takeField(id, data);
        return;
    case StepKind::Motor:
    case StepKind::Bus:
        return;
    }
}

void GuidedTest::takeField(std::uint8_t id, QByteArrayView data)
{
    TestStep& step = m_record.steps[m_current];
    StepFigures& f = step.figures;
    const PadField& field = stepField(step);
    if (!answerOfRow(padKindRow(m_record.kind), id) || data.size() < field.offset + field.size)
        return; // another mode's answer, or one cut short: the field is not in it
    const int value = fieldValue(field, data);
    f.fieldLowest = f.fieldSeen ? std::min(f.fieldLowest, value) : value;
    f.fieldHighest = f.fieldSeen ? std::max(f.fieldHighest, value) : value;
    f.fieldSeen = true;
    f.fieldLatest = value;
    if (field.travel == FieldTravel::BothWays) {
        (value < 0 ? f.movedDown : f.movedUp) += std::abs(value);
        // Both ways, and held still.
        if (value == 0 && judge(step).isEmpty())
            finishStep();
        return;
    }
    // To its end and back at rest.
    if (judge(step).isEmpty())
        finishStep();
}

void GuidedTest::takeStick(const ControllerState& answer)
{
    TestStep& step = m_record.steps[m_current];
    StepFigures& f = step.figures;
    const auto stick = static_cast<Stick>(step.item);
    if (!answerCarriesSticks(answer.psxid))
        return; // no stick values outside analog mode
    m_stick.add(answer);
    const bool right = stick == Stick::Right;
    const int x = right ? answer.rjoyLR : answer.ljoyLR;
    const int y = right ? answer.rjoyUD : answer.ljoyUD;
    f.x = m_stick.axis(right ? StickAxis::RX : StickAxis::LX);
    f.y = m_stick.axis(right ? StickAxis::RY : StickAxis::LY);
    // At rest where this stick rests: one off centre is judged by its centre, not by this.
    const bool resting = atRest(x - f.x.centre + 128) && atRest(y - f.y.centre + 128);
    // The answers of the latest hold at rest, in a row: the noise is judged on the hold after
    // the turn, and the first answers, when the centre is not known yet, are no hold.
    f.restAnswers = resting ? f.restAnswers + 1 : 0;
    f.gate = m_stick.gateReached(stick);
    f.outline = m_stick.outline(stick);
    // Round the gate, and back at rest.
    if (resting && judge(step).isEmpty())
        finishStep();
}

void GuidedTest::takeFullPoll(const FullPoll& poll)
{
    // A damaged answer's bytes are the pull-up's or garbled: no button or stick is read there.
    if (!poll.damaged() && !(poll.busResult & kBusNoPad))
        takeAnswer(poll.seedAnswer, poll.padBytes, poll.pressures);
    if (m_current < 0)
        return;
    TestStep& step = m_record.steps[m_current];
    StepFigures& f = step.figures;
    if (step.kind != StepKind::Bus || !f.clockSet)
        return;
    ++f.polls;
    if (poll.busResult & kBusNoPad)
        ++f.noPad;
    switch (poll.damage()) {
    case PollDamage::None:
        if (poll.busResult == 0)
            ++f.clean;
        break;
    case PollDamage::NoAck:
        ++f.noAck;
        break;
    case PollDamage::Bad5A:
        ++f.bad5A;
        break;
    case PollDamage::Short:
        ++f.shortAnswers;
        break;
    }
    if (busStepFull())
        finishStep();
}

void GuidedTest::takeMissingPoll()
{
    if (m_current < 0)
        return;
    TestStep& step = m_record.steps[m_current];
    if (step.kind != StepKind::Bus || !step.figures.clockSet)
        return;
    ++step.figures.polls;
    ++step.figures.missing;
    if (busStepFull())
        finishStep();
}

bool GuidedTest::busStepFull() const
{
    const TestStep* step = current();
    return step && step->kind == StepKind::Bus &&
           step->figures.polls >= thresholdValue(Threshold::BusPollsPerClock);
}

void GuidedTest::takeMotors(const MotorState& motors)
{
    if (m_current < 0)
        return;
    TestStep& step = m_record.steps[m_current];
    if (step.kind != StepKind::Motor)
        return;
    StepFigures& f = step.figures;
    if (!f.felt && motors == motorOn(static_cast<Motor>(step.item)))
        f.confirmedOn = true;
    if (f.felt && motors == MotorState{}) {
        f.confirmedOff = true;
        finishStep();
    }
}

void GuidedTest::takeBusClock(BusClock clock)
{
    if (m_current < 0)
        return;
    TestStep& step = m_record.steps[m_current];
    if (step.kind == StepKind::Bus && clock == static_cast<BusClock>(step.item))
        step.figures.clockSet = true;
}

void GuidedTest::personFelt(bool felt)
{
    if (m_current < 0 || m_record.steps[m_current].kind != StepKind::Motor)
        return;
    m_record.steps[m_current].figures.felt = felt;
}

std::optional<MotorState> GuidedTest::wantedMotors() const
{
    const TestStep* step = current();
    if (!step || step->kind != StepKind::Motor)
        return std::nullopt;
    if (step->figures.felt)
        return MotorState{};
    return motorOn(static_cast<Motor>(step->item));
}

std::optional<BusClock> GuidedTest::wantedClock() const
{
    const TestStep* step = current();
    if (!step || step->kind != StepKind::Bus)
        return std::nullopt;
    return static_cast<BusClock>(step->item);
}

QList<QString> GuidedTest::judge(const TestStep& step)
{
    QList<QString> failures;
    auto fail = [&failures](Threshold t) {
        failures.append(QString::fromLatin1(key(t)));
    };
    const StepFigures& f = step.figures;
    switch (step.kind) {
    case StepKind::Button:
        if (f.pressedAnswers < thresholdValue(Threshold::ButtonAnswersPressed))
            fail(Threshold::ButtonAnswersPressed);
        break;
    case StepKind::Pressure: {
        constexpr std::uint8_t pressedBands = bandBit(PressureBand::Soft) |
                                              bandBit(PressureBand::Medium) |
                                              bandBit(PressureBand::Hard);
        if (std::popcount(unsigned(f.bands & pressedBands)) <
            thresholdValue(Threshold::PressureBandsReached))
            fail(Threshold::PressureBandsReached);
        if (f.lowest < 0 || f.lowest > thresholdValue(Threshold::PressureLightestAtMost))
            fail(Threshold::PressureLightestAtMost);
        if (f.highest < thresholdValue(Threshold::PressureHardestAtLeast))
            fail(Threshold::PressureHardestAtLeast);
        break;
    }
    case StepKind::Stick:
        if (f.restAnswers < thresholdValue(Threshold::StickRestAnswersAtLeast))
            fail(Threshold::StickRestAnswersAtLeast);
        judgeAxis(f.x, failures);
        judgeAxis(f.y, failures);
        if (f.gate < thresholdValue(Threshold::StickGateShareAtLeast))
            fail(Threshold::StickGateShareAtLeast);
        break;
    case StepKind::Motor:
        if (!f.confirmedOn || !f.confirmedOff)
            failures.append(QStringLiteral("motor_not_confirmed"));
        if (f.felt != true)
            failures.append(QStringLiteral("motor_not_felt"));
        break;
    case StepKind::Field:
        judgeField(step, failures);
        break;
    case StepKind::Bus:
        if (f.polls < thresholdValue(Threshold::BusPollsPerClock))
            fail(Threshold::BusPollsPerClock);
        if (f.polls == 0 ||
            double(f.clean) / f.polls < thresholdValue(Threshold::BusCleanShareAtLeast))
            fail(Threshold::BusCleanShareAtLeast);
        break;
    }
    if (f.othersPressed != 0)
        failures.append(QStringLiteral("others_pressed"));
    return failures;
}

void GuidedTest::finishStep()
{
    if (m_current < 0)
        return;
    TestStep& step = m_record.steps[m_current];
    step.failures = judge(step);
    conclude(step.failures.isEmpty() ? StepResult::Passed : StepResult::Failed);
}

void GuidedTest::skipStep()
{
    if (m_current < 0)
        return;
    m_record.steps[m_current].failures.clear();
    conclude(StepResult::Skipped);
}

void GuidedTest::repeatStep()
{
    goTo(m_current);
}

void GuidedTest::goTo(int index)
{
    if (index < 0 || index >= m_record.steps.size())
        return;
    TestStep& step = m_record.steps[index];
    if (step.result == StepResult::NotMeasurable)
        return;
    step.result = StepResult::Pending;
    step.figures = {};
    step.failures.clear();
    ++step.attempts;
    m_current = index;
    m_ownSeenPressed = false;
    m_stick.reset();
}

void GuidedTest::conclude(StepResult result)
{
    m_record.steps[m_current].result = result;
    nextPending();
}

void GuidedTest::nextPending()
{
    const int count = int(m_record.steps.size());
    const int from = m_current < 0 ? 0 : m_current + 1;
    m_current = -1;
    m_ownSeenPressed = false;
    m_stick.reset();
    for (int i = 0; i < count; ++i) {
        const int at = (from + i) % count;
        if (m_record.steps[at].result == StepResult::Pending) {
            m_current = at;
            return;
        }
    }
}
