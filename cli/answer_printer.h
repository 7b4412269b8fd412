// SPDX-License-Identifier: MIT
#pragma once

#include "answer_format.h"
#include "cli_options.h"

#include <QByteArray>

#include <functional>
#include <optional>
#include <vector>

class StickStats;

// How every run prints its answers, whichever poll gave them: a line per answer, or only the
// changed ones, in text or JSON, each fed to the sticks' statistics when they are kept.
class AnswerPrinter
{
public:
    // Takes one whole line; false when the output can take no more.
    using Output = std::function<bool(const QByteArray&)>;

    AnswerPrinter(const CliOptions& options, StickStats* sticks, Output output);

    // seconds: since the port opened. False once the output has refused a line.
    bool print(double seconds, const ControllerState& state, const AnswerExtras& extras = {});
    // A --slots poll: a slot's answer, or what stands for it without one (kEmptySlot).
    struct SlotAnswer {
        char slot = 'A';
        std::optional<ControllerState> state;
        AnswerExtras extras;
        const char* absent = kEmptySlot;
    };
    // Four lines, or one JSON object; with --changes only when any slot changed.
    bool printSlots(double seconds, const std::vector<SlotAnswer>& answers);
    bool outputClosed() const { return m_closed; }

private:
    bool m_json;
    bool m_changesOnly;
    PressedBit m_pressed;
    StickStats* m_sticks;
    Output m_output;
    std::optional<QByteArray> m_previous; // the bytes shown last, for --changes
    bool m_closed = false;
};
