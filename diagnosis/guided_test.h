// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_protocol.h"
#include "stick_stats.h"
#include "test_record.h"

#include <optional>

// The guided test's logic, for the window and psxpad-cli alike: the steps a pad kind has, what
// each step sees in the answers, and each step's verdict by the threshold table. The steps come
// from the kind's row of the pad-kind table: its buttons, pressures, sticks, fields and motors.
// The caller owns the line: it passes in every answer, and applies wantedMotors() and
// wantedClock(). Nothing here waits or knows a line, a widget or a text shown to the person.
class GuidedTest
{
public:
    struct AdapterFacts {
        bool extended = false; // psxpad's adapter with the full poll
        int protocol = 0;
        std::uint8_t capabilities = 0;
        std::uint8_t clocks = 0; // the bus clocks it can set
    };

    // A pad reports a pressed button as a 0 bit; an inverting adapter as a 1 bit.
    explicit GuidedTest(bool activeHigh = false) : m_activeHigh(activeHigh) {}

    // The steps of the pad kind with this adapter. What a record read back already holds for a
    // step of the same kind and item is kept (a test that goes on after the program or the
    // adapter went away), when the pad is of the same kind.
    void begin(PadKind kind, const AdapterFacts& adapter);
    void restore(const TestRecord& record) { m_record = record; }
    const TestRecord& record() const { return m_record; }
    TestRecord& record() { return m_record; }
    bool begun() const { return m_begun; }

    // The step under way, or -1 when every step has its result.
    int currentIndex() const { return m_current; }
    const TestStep* current() const;
    bool finished() const { return m_begun && m_current < 0; }

    // Every answer as the 8 bytes give it, with the pressures when the answer carried them.
    void takeAnswer(const ControllerState& answer,
                    const std::optional<std::array<std::uint8_t, kPressureCount>>& pressures = {});
    // An answer whose pad bytes (ID, 0x5A, data) are longer than the 8: a kind's fields may lie
    // beyond them.
    void takeAnswer(const ControllerState& answer, QByteArrayView padBytes,
                    const std::optional<std::array<std::uint8_t, kPressureCount>>& pressures);
    // A full poll: its answer as above when it is clean, and for a bus step its exchange.
    void takeFullPoll(const FullPoll& poll);
    // A full poll that did not come back in time.
    void takeMissingPoll();
    // The adapter's answer to a motors request or a bus clock request.
    void takeMotors(const MotorState& motors);
    void takeBusClock(BusClock clock);
    // A motor step: whether the person felt the motor turn.
    void personFelt(bool felt);

    // The step's verdict now, on what it has seen.
    void finishStep();
    void skipStep();
    // The step's figures from the start.
    void repeatStep();
    // Any step, done or not, becomes the one under way, its figures from the start.
    void goTo(int index);

    // What the motors should do now: on for a motor step until the person has answered, off
    // after; nothing outside a motor step.
    std::optional<MotorState> wantedMotors() const;
    // The bus clock a bus step needs; nothing outside one.
    std::optional<BusClock> wantedClock() const;
    // A bus step has all its polls.
    bool busStepFull() const;

    // The verdict of a step's figures by the threshold table, as its failures (none: passed).
    static QList<QString> judge(const TestStep& step);

private:
    std::uint16_t pressedButtons(QByteArrayView data) const;
    int ownButton(const TestStep& step) const;
    // The buttons a step's own press may bring with it.
    std::uint16_t allowedWith(const TestStep& step) const;
    void conclude(StepResult result);
    void nextPending();
    void checkAutoFinish(const ControllerState& answer, std::uint16_t buttons);
    void takeStick(const ControllerState& answer);
    void takeField(std::uint8_t id, QByteArrayView data);

    bool m_activeHigh = false;
    bool m_begun = false;
    TestRecord m_record;
    int m_current = -1;
    bool m_ownSeenPressed = false; // a button or pressure step: the press has come
    StickStats m_stick;            // a stick step's answers
};

// The pad button that a pressure-sensitive button also reports as a bit.
PadButton buttonOfPressure(PressureButton button);
// Whether a field reads within the rest band of the value its row gives for it at rest.
bool fieldAtRest(const PadField& field, int value);
