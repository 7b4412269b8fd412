// SPDX-License-Identifier: MIT
#pragma once

#include "button_table.h"
#include "controller_state.h"
#include "pad_kinds.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>

// The extended commands of psxpad's own adapter, versions 1 and 2 (docs/protocol.md), and the
// plain values their answers decode into. The window and psxpad-cli both use these; nothing here
// knows a widget or a line.

inline constexpr std::uint8_t kFrameStart = 0xa5;
// The newest version this host knows; an adapter of version 1, as 1.2.0 flashed it, still works.
inline constexpr std::uint8_t kAdapterProtocolVersion = 2;
inline constexpr std::uint8_t kFirstAdapterProtocolVersion = 1;
// From this version on the adapter echoes the sync command's tag.
inline constexpr std::uint8_t kTaggedProtocolVersion = 2;
inline constexpr char kAdapterName[] = "PSXPAD";

enum class AdapterCommand : std::uint8_t {
    Hello = 0x3f,
    FullPoll = 0x50,
    PadInfo = 0x49,
    Mode = 0x4d,
    Motors = 0x52,
    BusClock = 0x42,
    Counters = 0x4b,
    CountersReset = 0x6b,
    Sync = 0x54, // version 2: answered with its argument, the batch's tag
};

// From the last byte of the request sent to the last byte of the answer received.
inline constexpr int kAnswerTimeLimitMs = 80;
inline constexpr int kModeTimeLimitMs = 250;
// Argument bytes further apart than this drop the request at the adapter.
inline constexpr int kArgumentGapLimitMs = 20;
// With no request for this long the adapter stops both motors.
inline constexpr int kMotorWatchdogMs = 1000;
// Discovery: hello after the settling time, once more this long after the open.
inline constexpr int kHelloRetryAfterOpenMs = 2000;

enum AdapterCapability : std::uint8_t {
    kCanFullPoll = 1 << 0,
    kCanPadInfo = 1 << 1,
    kCanMode = 1 << 2,
    kCanMotors = 1 << 3,
    kCanBusClock = 1 << 4,
    kCanCounters = 1 << 5,
};

enum class BusClock : std::uint8_t { Khz62_5 = 0, Khz125 = 1, Khz250 = 2, Khz500 = 3 };
inline constexpr int kBusClockCount = 4;

struct AdapterSignature {
    int version = 0;
    std::uint8_t capabilities = 0;
    std::uint8_t clocks = 0; // bit k: BusClock k can be set
    BusClock clock = BusClock::Khz125;
    friend bool operator==(const AdapterSignature&, const AdapterSignature&) = default;
};

// One frame as it came off the line: its command byte and its payload, check already verified.
struct AdapterFrame {
    std::uint8_t command = 0;
    QByteArray payload;
    friend bool operator==(const AdapterFrame&, const AdapterFrame&) = default;
};

// Unrecognised: the pad answered its status command with a type byte that is neither of the two
// known ones; PadInfo::type holds it, to be shown as it came.
// The mode the adapter applies to the pad.
enum class PadMode : std::uint8_t { Digital = 0, Analog = 1, AnalogLocked = 2 };

enum BusResult : std::uint8_t {
    kBusNoAck = 1 << 0,
    kBusNoPad = 1 << 1,
    kBusBad5A = 1 << 2,
};

// Why a full poll's answer is not the pad's whole answer. With no pad there is no damage: the
// pad is simply not there.
enum class PollDamage {
    None,
    NoAck, // the pad stopped acknowledging: the bytes after it are the pull-up's
    Bad5A, // the byte after the ID was not 0x5A
    Short, // fewer pad bytes than the ID announces
};

// One full poll's answer.
struct FullPoll {
    std::uint8_t busResult = 0; // BusResult bits
    QByteArray padBytes;        // the pad's bytes from its ID on, as they came
    // The 8 bytes the poll 0x31 would have given: the pad's bytes filled with 0xFF to eight.
    ControllerState seedAnswer;
    // Only for a clean exchange whose ID is 0x79 with all 18 data bytes.
    std::optional<std::array<std::uint8_t, kPressureCount>> pressures;
    // The first reason in the order of the enum's values, or None.
    PollDamage damage() const;
    bool damaged() const { return damage() != PollDamage::None; }
    friend bool operator==(const FullPoll&, const FullPoll&) = default;
};

struct PadInfo {
    std::uint8_t id = 0xff;
    std::uint8_t type = 0xff; // from the pad's 0x45 answer; 0xFF not known
    std::uint8_t led = 0xff;
    PadMode mode = PadMode::AnalogLocked; // as the adapter applies it
    bool pressure = false;                // as the adapter applies it
    PadKind kind() const;
    friend bool operator==(const PadInfo&, const PadInfo&) = default;
};

struct MotorState {
    bool small = false;
    std::uint8_t large = 0;
    friend bool operator==(const MotorState&, const MotorState&) = default;
};

struct BusCounters {
    std::uint32_t exchanges = 0;
    std::uint32_t noAck = 0;
    std::uint32_t allFF = 0;
    std::uint32_t bad5A = 0;
    std::uint32_t padGone = 0;
    std::uint32_t padBack = 0;
    friend bool operator==(const BusCounters&, const BusCounters&) = default;
};

// One request and what became of it: its answer's frame, or nothing when the answer did not
// come within the time limit (or came after it, which is the same to a host).
struct AdapterExchange {
    quint32 id = 0; // as AdapterSession::send() gave it; the session's own requests have theirs
    std::uint8_t command = 0;
    qint64 writtenNs = 0;  // the batch's last byte handed to the line
    qint64 answeredNs = 0; // the frame's last byte read; 0 when missing
    std::optional<AdapterFrame> frame;
    bool missing() const { return !frame.has_value(); }
    qint64 answerTimeNs() const { return frame ? answeredNs - writtenNs : 0; }
};

struct BusClockAnswer {
    BusClock clock = BusClock::Khz125;
    std::uint8_t clocks = 0;
    friend bool operator==(const BusClockAnswer&, const BusClockAnswer&) = default;
};
