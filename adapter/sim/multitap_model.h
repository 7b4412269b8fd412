// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <memory>

class PadModel;

// A multitap in the pad's socket, four slots of pads behind it. The address byte picks the slot
// (01 to 04); a third byte of 01 in a transaction with slot A asks for the long answer: ID 0x80,
// 0x5A, then 8 bytes from each slot (its ID, 0x5A and 6 data bytes, FF-filled; all FF for an
// empty slot).
//
// The current text of the widely used public description and an earlier one (2021) disagree on
// the long answer: whether it stays on while asked for, and what a repeated request answers.
// This model follows the current text, which gives the turns answer by answer: the request takes
// effect in the next transaction, not in its own, and a request during a long answer makes the
// next one 4 bytes of garbage (HiZ, 0x80, 0x5A and the low byte of slot A's ID), the one after
// it long again. A host that toggles the request (01, then 00) reads slot A and the long answer
// in turn; one that sends 01 every time reads garbage and long in turn. A host that reads the
// long answer only after a request it made just before it works with either text.
class MultitapModel
{
public:
    static constexpr int kSlots = 4;
    MultitapModel();
    ~MultitapModel();

    // nullptr: the slot is empty.
    PadModel* pad(int slot) const { return m_pads[std::size_t(slot)].get(); }
    void setPad(int slot, std::unique_ptr<PadModel> pad);

    void select();
    std::uint8_t exchange(std::uint8_t command);
    bool acknowledged() const { return m_acknowledged; }
    void deselect();

private:
    enum class Answer { SlotA, Long, Garbage };
    enum class Route { None, Slot, Long, Garbage };
    QByteArray longAnswer() const;

    std::array<std::unique_ptr<PadModel>, kSlots> m_pads;
    bool m_selected = false;
    bool m_acknowledged = false;
    int m_index = 0;
    Route m_route = Route::None;
    int m_slot = 0;
    QByteArray m_reply;       // the long or garbage answer, from the ID on
    bool m_requested = false; // this transaction's third byte was 01
    bool m_lastRequested = false;
    Answer m_lastAnswer = Answer::SlotA;
};
