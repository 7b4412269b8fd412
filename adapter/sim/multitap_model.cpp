// SPDX-License-Identifier: MIT
#include "multitap_model.h"

#include "pad_fields.h"
#include "pad_kinds.h"
#include "pad_model.h"

namespace
{
constexpr std::uint8_t kIdle = 0xff;
constexpr std::uint8_t kReady = 0x5a;
constexpr std::uint8_t kRequestLong = 0x01;
constexpr int kAtTap = 2;
} // namespace

MultitapModel::MultitapModel() = default;
MultitapModel::~MultitapModel() = default;

void MultitapModel::setPad(int slot, std::unique_ptr<PadModel> pad)
{
    m_pads[std::size_t(slot)] = std::move(pad);
}

QByteArray MultitapModel::longAnswer() const
{
    QByteArray answer;
    answer.append(char(padKindRow(PadKind::Multitap).id));
    answer.append(char(kReady));
    for (const auto& pad : m_pads) {
        QByteArray slot = pad ? pad->pollAnswer().left(kMultitapSlotBytes) : QByteArray();
        slot.append(QByteArray(kMultitapSlotBytes - slot.size(), char(0xff)));
        answer.append(slot);
    }
    return answer;
}

void MultitapModel::select()
{
    m_selected = true;
    m_acknowledged = false;
    m_index = 0;
    m_route = Route::None;
    m_requested = false;
}

std::uint8_t MultitapModel::exchange(std::uint8_t command)
{
    if (!m_selected) {
        m_acknowledged = false;
        return kIdle;
    }
    const int index = m_index++;
    std::uint8_t out = kIdle;
    if (index == 0) {
        const int slot = command - 1;
        PadModel* pad = slot >= 0 && slot < kSlots ? m_pads[std::size_t(slot)].get() : nullptr;
        const Answer next = !m_lastRequested               ? Answer::SlotA
                            : m_lastAnswer == Answer::Long ? Answer::Garbage
                                                           : Answer::Long;
        if (slot == 0 && pad && pad->connected() && next != Answer::SlotA) {
            if (next == Answer::Long) {
                m_route = Route::Long;
                m_reply = longAnswer();
            } else {
                m_route = Route::Garbage;
                m_reply = longAnswer().left(2) + pad->pollAnswer().left(1);
            }
            m_acknowledged = true;
        } else if (pad) {
            // Slot A empty: the access ends after its first byte, nothing acknowledged.
            m_route = Route::Slot;
            m_slot = slot;
            pad->select();
            out = pad->exchange(0x01);
            m_acknowledged = pad->acknowledged();
        }
        return out;
    }
    if (index == kAtTap && command == kRequestLong)
        m_requested = true;
    switch (m_route) {
    case Route::Slot: {
        PadModel* pad = m_pads[std::size_t(m_slot)].get();
        out = pad->exchange(command);
        m_acknowledged = pad->acknowledged();
        break;
    }
    case Route::Long:
    case Route::Garbage:
        out = index - 1 < m_reply.size() ? std::uint8_t(m_reply[index - 1]) : kIdle;
        m_acknowledged = index < m_reply.size();
        break;
    case Route::None:
        m_acknowledged = false;
        break;
    }
    return out;
}

void MultitapModel::deselect()
{
    if (!m_selected)
        return;
    m_selected = false;
    m_acknowledged = false;
    if (m_route == Route::Slot)
        m_pads[std::size_t(m_slot)]->deselect();
    // Only slot A's transactions take part in the long answer's turns.
    if ((m_route == Route::Slot && m_slot == 0) || m_route == Route::Long ||
        m_route == Route::Garbage) {
        m_lastRequested = m_requested;
        m_lastAnswer = m_route == Route::Long      ? Answer::Long
                       : m_route == Route::Garbage ? Answer::Garbage
                                                   : Answer::SlotA;
    }
}
