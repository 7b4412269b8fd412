// SPDX-License-Identifier: MIT
#pragma once

#include "button_table.h"
#include "controller_state.h"
#include "pad_kinds.h"

// The values on the wire, shared with the firmware.
#include "../adapter/firmware/wire.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>

// The extended commands of psxpad's own adapter, versions 1 to 4 (docs/protocol.md), as C++
// types over the firmware's wire.h, and the plain values their answers decode into. The window
// and psxpad-cli both use these; nothing here knows a widget or a line. What each command takes
// and answers is in adapter_commands.h.

inline constexpr std::uint8_t kFrameStart = ANSWER_FRAME_START;
// The newest version this host knows; an adapter of version 1, as 1.2.0 flashed it, still works.
inline constexpr std::uint8_t kAdapterProtocolVersion = PROTOCOL_VERSION;
inline constexpr std::uint8_t kFirstAdapterProtocolVersion = PROTOCOL_VERSION_FIRST;
// From this version on the adapter echoes the sync command's tag.
inline constexpr std::uint8_t kTaggedProtocolVersion = PROTOCOL_VERSION_TAGGED;
// From this version on the adapter reaches the four slots of a multitap.
inline constexpr std::uint8_t kSlotsProtocolVersion = PROTOCOL_VERSION_SLOTS;
inline constexpr int kSlotCount = SLOT_COUNT;
inline constexpr char kAdapterName[] = HELLO_NAME;

enum class AdapterCommand : std::uint8_t {
    Hello = REQ_HELLO,
    FullPoll = REQ_FULL_POLL,
    PadInfo = REQ_PAD_INFO,
    Mode = REQ_MODE,
    Motors = REQ_MOTORS,
    BusClock = REQ_BUS_CLOCK,
    Counters = REQ_COUNTERS,
    CountersReset = REQ_COUNTERS_RESET,
    Sync = REQ_SYNC,       // version 2: answered with its argument, the batch's tag
    Capture = REQ_CAPTURE, // version 3: one exchange, answered with the record of it
    // Version 4: the slots of a multitap, each command with the slot as its first argument but
    // the tap poll, which reads all four at once.
    SlotPoll = REQ_SLOT_POLL,
    TapPoll = REQ_TAP_POLL,
    SlotInfo = REQ_SLOT_INFO,
    SlotMode = REQ_SLOT_MODE,
    SlotMotors = REQ_SLOT_MOTORS,
};

// From the last byte of the request sent to the last byte of the answer received.
inline constexpr int kAnswerTimeLimitMs = ANSWER_LIMIT_MS;
inline constexpr int kModeTimeLimitMs = ANSWER_MODE_LIMIT_MS;
// Argument bytes further apart than this drop the request at the adapter.
inline constexpr int kArgumentGapLimitMs = REQ_ARGUMENT_GAP_MS;
// With no request for this long the adapter stops both motors.
inline constexpr int kMotorWatchdogMs = REQ_WATCHDOG_MS;
// Discovery: hello after the settling time, once more this long after the open.
inline constexpr int kHelloRetryAfterOpenMs = 2000;

enum AdapterCapability : std::uint8_t {
    kCanFullPoll = CAN_FULL_POLL,
    kCanPadInfo = CAN_PAD_INFO,
    kCanMode = CAN_MODE,
    kCanMotors = CAN_MOTORS,
    kCanBusClock = CAN_BUS_CLOCK,
    kCanCounters = CAN_COUNTERS,
    kCanCapture = CAN_CAPTURE,
    kCanSlots = CAN_SLOTS,
};

enum class BusClock : std::uint8_t {
    Khz62_5 = PAD_CLOCK_62K5,
    Khz125 = PAD_CLOCK_125K,
    Khz250 = PAD_CLOCK_250K,
    Khz500 = PAD_CLOCK_500K,
};
inline constexpr int kBusClockCount = PAD_CLOCK_COUNT;
static_assert(int(BusClock::Khz500) == kBusClockCount - 1, "the clocks are numbered from 0");

struct AdapterSignature {
    int version = 0;
    std::uint8_t capabilities = 0;
    std::uint8_t clocks = 0; // bit k: BusClock k can be set
    BusClock clock = BusClock(PAD_CLOCK_AT_START);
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
enum class PadMode : std::uint8_t {
    Digital = PAD_MODE_DIGITAL,
    Analog = PAD_MODE_ANALOGUE,
    AnalogLocked = PAD_MODE_ANALOGUE_LOCKED,
};

enum BusResult : std::uint8_t {
    kBusNoAck = PAD_NO_ACK,
    kBusNoPad = PAD_NO_PAD,
    kBusBad5A = PAD_BAD_5A,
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

// A slot command's answer: the slot it names and what the command without a slot answers.
template <typename T> struct InSlot {
    int slot = 0;
    T value;
    friend bool operator==(const InSlot&, const InSlot&) = default;
};

struct BusClockAnswer {
    BusClock clock = BusClock::Khz125;
    std::uint8_t clocks = 0;
    friend bool operator==(const BusClockAnswer&, const BusClockAnswer&) = default;
};
