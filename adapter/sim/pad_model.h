// SPDX-License-Identifier: MIT
#pragma once

#include "pad_kinds.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class MultitapModel;

// A PlayStation 2 style controller as its bus shows it. The bus is full duplex, so reply N is
// chosen from the host's bytes 0..N-1 alone. Buttons and sticks are an 8-byte report laid out
// like the serial answer (ID, 0x5A, two active-low button bytes, RX RY LX LY); the ID given is
// that of the pad's mode, whatever the report's first byte says.
//
// The kind comes from the kinds table: a configurable kind (DualShock, DualShock 2) takes the
// configuration commands, one with pressures sends them; every other kind answers the poll with
// its own ID and data alone. Those data are the report's buttons where the kind has them, and its
// fields: the report's sticks for fields named as sticks, else the value set, else the rest value.
class PadModel
{
public:
    static constexpr int kPressureCount = ::kPressureCount;
    // Faults of a worn pad or a bad cable, for the adapter's counters.
    enum class Fault {
        None,
        Drop5A,    // the byte after the ID reads 0xFF instead of 0x5A
        Short,     // the pad stops driving DATA and ACK after its second data byte
        NoAckWire, // a sound pad on a board without the ACK wire: no ACK ever reaches it
    };

    explicit PadModel(const QByteArray& report);
    ~PadModel();

    // A multitap in the socket instead of a pad: every transaction goes to it, and through it
    // to the slot it addresses.
    void setMultitap(std::unique_ptr<MultitapModel> multitap);
    MultitapModel* multitap() const { return m_multitap.get(); }
    // The ID, 0x5A and data bytes a poll would read now, with no effect on the pad; empty when
    // unplugged.
    QByteArray pollAnswer() const;

    // ATT falls: a transaction starts.
    void select();
    // The host sends one byte; returns the pad's reply to it.
    std::uint8_t exchange(std::uint8_t command);
    // Whether the pad pulls ACK low after the byte just exchanged: after every byte of its
    // answer but the last.
    bool acknowledged() const { return m_acknowledged; }
    // ATT rises: what the transaction asked for takes effect.
    void deselect();
    // ATT let go because the host's chip was reset mid-transaction (its port was opened, its
    // watchdog fired): the pad sees the exchange end, but no firmware chose to end it there, so
    // it is not counted as cut short.
    void releasedByReset();
    // The last transaction ended while a sound pad was still acknowledging: the host raised ATT
    // before the bytes the pad's ID announced. Such a host reads 9 bytes of a 21-byte answer.
    struct CutShort {
        int clocked = 0;   // bytes of the transaction
        int announced = 0; // bytes the ID announced
        std::uint8_t id = 0;
    };
    std::optional<CutShort> cutShort() const { return m_cutShort; }

    QByteArray report() const { return m_report; }
    // Anything but 8 bytes is refused.
    bool setReport(const QByteArray& report);

    PadKind kind() const { return m_kind; }
    // Kinds that no device is (no pad, configuration mode, multitap) are refused.
    bool setKind(PadKind kind);
    // A pad without an analogue mode: it takes no configuration and stays digital.
    void setDigitalOnly(bool digitalOnly) { m_kind = digitalOnly ? PadKind::Digital : m_kind; }
    // A field of the kind's data (psxpad-cli's JSON key: "twist", "dx", "x" ...); false for a key
    // the kind has not.
    bool setField(QByteArrayView key, int value);
    void setFault(Fault fault) { m_fault = fault; }

    // Unplugged, nothing drives DATA: every byte reads 0xFF, and the motors lose their supply.
    // Plugging in again powers the pad up: digital, out of configuration.
    bool connected() const { return m_connected; }
    void setConnected(bool connected);
    bool analogue() const { return m_analogue; }
    bool pressureMode() const { return m_pressure; }
    bool locked() const { return m_locked; }
    // As after the pad's own reset: digital, pressures off, unlocked, motors unmapped.
    void resetToDigital();
    // The pad's Analog button: toggles digital and analogue, pressures off, unless the mode is
    // locked or the pad has no analogue mode. True when it changed the mode.
    bool pressAnalogButton();

    // Pressures in the pad's order: Right, Left, Up, Down, Triangle, Circle, Cross, Square, L1,
    // R1, L2, R2. A button with a pressure above 0 reads as pressed.
    std::array<std::uint8_t, kPressureCount> pressures() const;
    void setPressure(int index, std::uint8_t value);
    // The pressure a button pressed in the report reads with.
    std::uint8_t pressedLevel() const { return m_pressedLevel; }
    void setPressedLevel(std::uint8_t level) { m_pressedLevel = level; }

    // The bus clock of the byte to come, from the board's SPI settings. Above maxClock (0: no
    // limit) the pad misreads the host's bytes and its own come out garbled, unacknowledged.
    void setBusClockHz(std::uint32_t hz) { m_clockHz = hz; }
    void setMaxClockHz(std::uint32_t hz) { m_maxClockHz = hz; }

    bool motorSmall() const { return m_motorSmall; }
    std::uint8_t motorLarge() const { return m_motorLarge; }
    // Called after each change of either motor.
    std::function<void()> onMotorsChanged;

private:
    std::uint8_t id() const;
    int dataLength() const;
    bool commandKnown(std::uint8_t command) const;
    std::uint8_t reply() const;
    bool acknowledges(int index) const;
    std::uint8_t pollReply(int dataIndex) const;
    std::uint8_t configReply(std::uint8_t command, int dataIndex) const;
    const PadKindRow& row() const { return padKindRow(m_kind); }
    // The whole answer's data of a kind that is not configured: buttons and fields.
    QByteArray kindData() const;
    std::uint8_t buttonByte(int dataIndex) const;
    void applyConfiguration(std::uint8_t command);
    void driveMotors();
    void setMotors(bool small, std::uint8_t large);

    std::unique_ptr<MultitapModel> m_multitap;
    QByteArray m_report;
    PadKind m_kind = PadKind::DualShock2;
    std::array<std::optional<int>, 8> m_fields{}; // by the index of the kind's field
    Fault m_fault = Fault::None;
    bool m_connected = true;
    bool m_analogue = false;
    bool m_pressure = false;
    bool m_locked = false;
    bool m_config = false;
    bool m_selected = false;
    bool m_garbled = false; // this transaction ran above the pad's clock
    bool m_acknowledged = false;
    std::array<std::uint8_t, 6> m_motorMap{};
    bool m_motorSmall = false;
    std::uint8_t m_motorLarge = 0;
    std::array<std::uint8_t, kPressureCount> m_pressures{};
    std::uint8_t m_pressedLevel = 0xff;
    std::uint32_t m_clockHz = 0;
    std::uint32_t m_maxClockHz = 0;
    QByteArray m_received; // this transaction's bytes so far
    std::optional<CutShort> m_cutShort;
    std::uint8_t m_answerId = 0; // the ID this transaction's answer went out with
};
