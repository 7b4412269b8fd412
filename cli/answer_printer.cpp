// SPDX-License-Identifier: MIT
#include "answer_printer.h"

#include "controller_state.h"
#include "stick_stats.h"

AnswerPrinter::AnswerPrinter(const CliOptions& options, StickStats* sticks, Output output)
    : m_json(options.json), m_changesOnly(options.changesOnly),
      m_pressed(options.activeHigh ? PressedBit::High : PressedBit::Low), m_sticks(sticks),
      m_output(std::move(output))
{
}

bool AnswerPrinter::print(double seconds, const ControllerState& state, const AnswerExtras& extras)
{
    // A damaged exchange's sticks are the bus's pull-ups, not the pad's potentiometers.
    if (m_sticks && !extras.damage)
        m_sticks->add(state);
    QByteArray shown = answerBytesText(state);
    if (extras.pressures)
        shown += QByteArray(reinterpret_cast<const char*>(extras.pressures->data()),
                            qsizetype(extras.pressures->size()));
    const bool changed = !m_previous || *m_previous != shown;
    m_previous = shown;
    if (m_closed || (!changed && m_changesOnly))
        return !m_closed;
    AnswerExtras withBit = extras;
    withBit.pressed = m_pressed;
    const QByteArray line =
        m_json ? answerJson(seconds, state, withBit) : answerLine(seconds, state, withBit);
    if (!m_output(line))
        m_closed = true;
    return !m_closed;
}
