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

bool AnswerPrinter::printSlots(double seconds, const std::vector<SlotAnswer>& answers)
{
    QByteArray shown;
    for (const SlotAnswer& slot : answers) {
        shown += slot.slot;
        if (slot.state) {
            shown += answerBytesText(*slot.state);
            if (slot.extras.pressures)
                shown += QByteArray(reinterpret_cast<const char*>(slot.extras.pressures->data()),
                                    qsizetype(slot.extras.pressures->size()));
        } else {
            shown += slot.absent;
        }
    }
    const bool changed = !m_previous || *m_previous != shown;
    m_previous = shown;
    if (m_closed || (!changed && m_changesOnly))
        return !m_closed;
    QByteArrayList entries;
    for (const SlotAnswer& slot : answers) {
        AnswerExtras withBit = slot.extras;
        withBit.pressed = m_pressed;
        withBit.slot = slot.slot;
        if (m_json) {
            entries << (slot.state ? answerJsonMembers(*slot.state, withBit)
                                   : "\"slot\":\"" + QByteArray(1, slot.slot) + "\",\"kind\":\"" +
                                         QByteArray(slot.absent) + '"');
            continue;
        }
        const QByteArray line = slot.state ? answerLine(seconds, *slot.state, withBit)
                                           : emptySlotLine(seconds, slot.slot, slot.absent);
        if (!m_output(line)) {
            m_closed = true;
            return false;
        }
    }
    if (m_json && !m_output(slotsJson(seconds, entries)))
        m_closed = true;
    return !m_closed;
}
