// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_protocol.h"
#include "pad_kinds.h"
#include "stick_stats.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// One step of the guided test and what it saw. Plain values, so that the record can be written
// after every change and read back by a test run that goes on after a crash.
enum class StepKind { Button, Pressure, Stick, Motor, Bus, Field };
enum class StepResult { Pending, Passed, Failed, Skipped, NotMeasurable };
enum class Motor { Small, Large };

struct StepFigures {
    int answers = 0;
    // The buttons read pressed during the step that are not the step's own, a bit per
    // PadButton: a stuck or a shorted button.
    std::uint16_t othersPressed = 0;

    int pressedAnswers = 0; // a button or pressure step: answers with its own bit pressed

    int lowest = -1; // a pressure step: the lightest and the hardest press, -1 before one
    int highest = -1;
    std::uint8_t bands = 0; // bit 1 soft, bit 2 medium, bit 3 hard
    int withoutPressure = 0;

    AxisSummary x; // a stick step
    AxisSummary y;
    double gate = 0.0;
    std::array<double, kGateSectorCount> outline{};
    int restAnswers = 0;

    bool confirmedOn = false; // a motor step: as the adapter answered
    bool confirmedOff = false;
    std::optional<bool> felt; // what the person said

    // A field step: the lowest and highest value read, once one was (fieldSeen); the counts a
    // field that moves both ways gave each way, summed; the latest value.
    bool fieldSeen = false;
    int fieldLowest = 0;
    int fieldHighest = 0;
    int movedDown = 0;
    int movedUp = 0;
    int fieldLatest = 0;

    int polls = 0; // a bus step
    int clean = 0;
    int missing = 0;
    int noAck = 0;
    int bad5A = 0;
    int shortAnswers = 0;
    int noPad = 0;
    bool clockSet = false;

    friend bool operator==(const StepFigures&, const StepFigures&) = default;
};

struct TestStep {
    StepKind kind = StepKind::Button;
    // PadButton, PressureButton, Stick, Motor, BusClock, or the index of the field in the pad
    // kind's row, by the kind
    int item = 0;
    PadKind pad = PadKind::None; // whose step: it names its buttons and fields
    StepResult result = StepResult::Pending;
    int attempts = 0; // how often it was started again
    StepFigures figures;
    QList<QString> failures; // the threshold keys (or "others_pressed") it failed by
    friend bool operator==(const TestStep&, const TestStep&) = default;
};

// "button", "pressure" ...; "passed", "failed" ...
const char* stepKindKey(StepKind kind);
const char* stepResultKey(StepResult result);
std::optional<StepKind> stepKindFromKey(const QString& key);
std::optional<StepResult> stepResultFromKey(const QString& key);
// The step's item by name, in English: "Cross", "r2", "left", "small", "125 kHz"; a button as its
// pad kind labels it where the label is not the standard pad's ("green", "trigger"), a field by
// its key ("twist").
QString stepItemName(const TestStep& step);
// The item of a kind of step of that pad kind by that name, or nothing.
std::optional<int> stepItemFromName(StepKind kind, PadKind pad, const QString& name);
// The field a field step is of.
const PadField& stepField(const TestStep& step);
// A button as a pad kind labels it: the button table's name ("Cross"), or the kind's own where
// it is not the standard pad's ("blue" on a guitar).
QString buttonLabel(PadButton button, PadKind pad);
// The buttons of a bit set, each as the pad kind labels it.
QList<QString> buttonNames(std::uint16_t buttons, PadKind pad = PadKind::None);
// The button of that label on that kind, or nothing.
std::optional<PadButton> buttonLabelled(const QString& label, PadKind pad);
