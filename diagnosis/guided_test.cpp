// SPDX-License-Identifier: MIT
#include "guided_test.h"

#include "button_table.h"
#include "pressure_band.h"
#include "test_thresholds.h"

#include <bit>
#include <cstdlib>

namespace
{

constexpr std::array<PadButton, kPressureCount> kPressureButtons{
    PadButton::Right,    PadButton::Left,   PadButton::Up,    PadButton::Down,
    PadButton::Triangle, PadButton::Circle, PadButton::Cross, PadButton::Square,
    PadButton::L1,       PadButton::R1,     PadButton::L2,    PadButton::R2};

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

} // namespace

PadButton buttonOfPressure(PressureButton button)
{
    return kPressureButtons[static_cast<std::size_t>(button)];
}

void GuidedTest::begin(PadKind kind, const AdapterFacts& adapter)
{
    QList<TestStep> plan;
    auto add = [&plan](StepKind stepKind, int item, bool measurable) {
        TestStep step;
        step.kind = stepKind;
        step.item = item;
        step.result = measurable ? StepResult::Pending : StepResult::NotMeasurable;
        plan.append(step);
    };
    const bool analog = kind == PadKind::DualShock || kind == PadKind::DualShock2;
    if (kind != PadKind::None) {
        for (const ButtonRow& row : kButtonTable) {
            // A digital pad has no sticks to press.
            const bool stickButton = row.button == PadButton::L3 || row.button == PadButton::R3;
            if (kind == PadKind::Digital && stickButton)
                continue;
            add(StepKind::Button, int(row.button), true);
        }
        if (kind == PadKind::DualShock2)
            for (int p = 0; p < kPressureCount; ++p)
                add(StepKind::Pressure, p, adapter.extended && (adapter.capabilities & kCanMode));
        if (analog) {
            add(StepKind::Stick, int(Stick::Left), true);
            add(StepKind::Stick, int(Stick::Right), true);
            const bool motors = adapter.extended && (adapter.capabilities & kCanMotors);
            add(StepKind::Motor, int(Motor::Small), motors);
            add(StepKind::Motor, int(Motor::Large), motors);
        }
        const bool clocks =
            adapter.extended && (adapter.capabilities & kCanBusClock) && adapter.clocks != 0;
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

bool GuidedTest::pressed(const ControllerState& answer, PadButton button) const
{
    return (answer.*buttonRow(button).flag != 0) == m_activeHigh;
}

std::uint16_t GuidedTest::pressedButtons(const ControllerState& answer) const
{
    std::uint16_t buttons = 0;
    for (const ButtonRow& row : kButtonTable)
        if (pressed(answer, row.button))
            buttons |= bitOf(row.button);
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

void GuidedTest::takeAnswer(
    const ControllerState& answer,
    const std::optional<std::array<std::uint8_t, kPressureCount>>& pressures)
{
    m_record.padId = answer.psxid;
    if (m_current < 0)
        return;
    TestStep& step = m_record.steps[m_current];
    StepFigures& f = step.figures;
    ++f.answers;
    const std::uint16_t buttons = pressedButtons(answer);
    const int own = ownButton(step);
    const std::uint16_t ownBit = own < 0 ? 0 : bitOf(static_cast<PadButton>(own));
    f.othersPressed |= std::uint16_t(buttons & ~ownBit);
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
    case StepKind::Motor:
    case StepKind::Bus:
        return;
    }
}

void GuidedTest::takeStick(const ControllerState& answer)
{
    TestStep& step = m_record.steps[m_current];
    StepFigures& f = step.figures;
    const auto stick = static_cast<Stick>(step.item);
    if ((answer.psxid & 0xf0) != 0x70)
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
        takeAnswer(poll.seedAnswer, poll.pressures);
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
