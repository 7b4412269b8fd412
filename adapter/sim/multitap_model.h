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
// The two texts of the public description disagree on when the long answer comes. This model
// follows the current one: the request takes effect in the next transaction, not in its own;
// a request during a long answer makes the one after it 4 bytes of garbage (HiZ, 0x80, 0x5A and
// the low byte of slot A's ID), and the one after that long again. A host that toggles the
// request (01, then 00) reads slot A and the long answer in turn; one that sends 01 every time
// reads garbage and long in turn. The earlier text had the long answer stay on while requested;
// the current one was written after tests on the hardware, which is why it is followed.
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
