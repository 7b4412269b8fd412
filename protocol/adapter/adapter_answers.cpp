// SPDX-License-Identifier: MIT
#include "adapter_answers.h"

#include "adapter_commands.h"

#include <cstring>

namespace
{
constexpr int kSignatureSize = ANSWER_HELLO_SIZE;

std::uint8_t at(const QByteArray& bytes, int i)
{
    return static_cast<std::uint8_t>(bytes[i]);
}

std::uint32_t littleEndian32(const QByteArray& bytes, int offset)
{
    return std::uint32_t(at(bytes, offset)) | std::uint32_t(at(bytes, offset + 1)) << 8 |
           std::uint32_t(at(bytes, offset + 2)) << 16 | std::uint32_t(at(bytes, offset + 3)) << 24;
}

static_assert(ANSWER_FULL_POLL_MAX == 1 + 2 + kPadDataMax,
              "a full poll carries the longest answer of the family");

// The number of pad bytes the bus result and ID promise.
int padBytesPromised(std::uint8_t busResult, std::uint8_t id)
{
    if ((busResult & (kBusNoPad | kBusBad5A)) != 0)
        return 2;
    return 2 + padDataLength(id);
}
} // namespace

std::optional<AdapterSignature> decodeHello(const AdapterFrame& frame)
{
    const QByteArray& p = frame.payload;
    if (!adapterFrameHolds(frame, AdapterAnswer::Signature))
        return std::nullopt;
    if (std::memcmp(p.constData(), kAdapterName, HELLO_NAME_SIZE) != 0)
        return std::nullopt;
    const int version = at(p, HELLO_AT_VERSION);
    if (version < kFirstAdapterProtocolVersion)
        return std::nullopt;
    if (version == kFirstAdapterProtocolVersion && p.size() != kSignatureSize)
        return std::nullopt;
    if (at(p, HELLO_AT_CLOCK) >= kBusClockCount)
        return std::nullopt;
    AdapterSignature s;
    s.version = version;
    s.capabilities = at(p, HELLO_AT_CAPABILITIES);
    s.clocks = at(p, HELLO_AT_CLOCKS);
    s.clock = static_cast<BusClock>(at(p, HELLO_AT_CLOCK));
    return s;
}

namespace
{
// A full poll's payload, wherever it comes from: the bus result, then the pad's bytes.
std::optional<FullPoll> pollFromPayload(const QByteArray& p)
{
    FullPoll poll;
    poll.busResult = at(p, 0);
    poll.padBytes = p.mid(1);
    // A short answer is still the pad's, marked damaged; a longer one is no answer.
    if (poll.padBytes.size() > padBytesPromised(poll.busResult, at(poll.padBytes, 0)))
        return std::nullopt;

    QByteArray eight = poll.padBytes.left(kAnswerSize);
    eight.append(QByteArray(kAnswerSize - eight.size(), '\xff'));
    poll.seedAnswer = decodeAnswer(eight);

    const std::uint8_t id = at(poll.padBytes, 0);
    const int promised = 2 + padDataLength(id);
    if (poll.busResult == 0 && poll.padBytes.size() == promised && answerCarriesPressures(id) &&
        promised >= 2 + kFirstPressureOffset + kPressureCount) {
        std::array<std::uint8_t, kPressureCount> pressures{};
        for (int i = 0; i < kPressureCount; ++i)
            pressures[static_cast<std::size_t>(i)] =
                at(poll.padBytes, 2 + kFirstPressureOffset + i);
        poll.pressures = pressures;
    }
    return poll;
}

// The slot and the payload behind it; nothing for a slot beyond the last.
std::optional<int> slotOf(const QByteArray& p)
{
    const int slot = at(p, 0);
    return slot < kSlotCount ? std::optional<int>(slot) : std::nullopt;
}
} // namespace

std::optional<FullPoll> decodeFullPoll(const AdapterFrame& frame)
{
    if (!adapterFrameHolds(frame, AdapterAnswer::FullPoll))
        return std::nullopt;
    return pollFromPayload(frame.payload);
}

std::optional<FullPoll> decodeTapPoll(const AdapterFrame& frame)
{
    if (!adapterFrameHolds(frame, AdapterAnswer::TapPoll))
        return std::nullopt;
    return pollFromPayload(frame.payload);
}

std::optional<InSlot<FullPoll>> decodeSlotPoll(const AdapterFrame& frame)
{
    if (!adapterFrameHolds(frame, AdapterAnswer::SlotPoll))
        return std::nullopt;
    const auto slot = slotOf(frame.payload);
    const auto poll = pollFromPayload(frame.payload.mid(1));
    if (!slot || !poll)
        return std::nullopt;
    return InSlot<FullPoll>{*slot, *poll};
}

std::optional<InSlot<PadInfo>> decodeSlotInfo(const AdapterFrame& frame)
{
    if (!adapterFrameHolds(frame, AdapterAnswer::SlotInfo))
        return std::nullopt;
    const auto slot = slotOf(frame.payload);
    // The same payload as a pad info's, behind the slot.
    const auto info = decodePadInfo(
        AdapterFrame{static_cast<std::uint8_t>(AdapterCommand::PadInfo), frame.payload.mid(1)});
    if (!slot || !info)
        return std::nullopt;
    return InSlot<PadInfo>{*slot, *info};
}

std::optional<InSlot<MotorState>> decodeSlotMotors(const AdapterFrame& frame)
{
    if (!adapterFrameHolds(frame, AdapterAnswer::SlotMotors))
        return std::nullopt;
    const auto slot = slotOf(frame.payload);
    const auto motors = decodeMotors(
        AdapterFrame{static_cast<std::uint8_t>(AdapterCommand::Motors), frame.payload.mid(1)});
    if (!slot || !motors)
        return std::nullopt;
    return InSlot<MotorState>{*slot, *motors};
}

PollDamage FullPoll::damage() const
{
    if (busResult & kBusNoAck)
        return PollDamage::NoAck;
    if (busResult & kBusBad5A)
        return PollDamage::Bad5A;
    if (padBytes.isEmpty() || padBytes.size() < padBytesPromised(busResult, at(padBytes, 0)))
        return PollDamage::Short;
    return PollDamage::None;
}

std::optional<std::uint8_t> decodeSync(const AdapterFrame& frame)
{
    if (!adapterFrameHolds(frame, AdapterAnswer::Tag))
        return std::nullopt;
    return at(frame.payload, 0);
}

std::optional<PadInfo> decodePadInfo(const AdapterFrame& frame)
{
    const QByteArray& p = frame.payload;
    if (!adapterFrameHolds(frame, AdapterAnswer::PadInfo) || at(p, 3) > PAD_MODE_ANALOGUE_LOCKED ||
        at(p, 4) > 1)
        return std::nullopt;
    PadInfo info;
    info.id = at(p, 0);
    info.type = at(p, 1);
    info.led = at(p, 2);
    info.mode = static_cast<PadMode>(at(p, 3));
    info.pressure = at(p, 4) == 1;
    return info;
}

std::optional<MotorState> decodeMotors(const AdapterFrame& frame)
{
    const QByteArray& p = frame.payload;
    if (!adapterFrameHolds(frame, AdapterAnswer::Motors) || at(p, 0) > 1)
        return std::nullopt;
    return MotorState{at(p, 0) == 1, at(p, 1)};
}

std::optional<BusClockAnswer> decodeBusClock(const AdapterFrame& frame)
{
    const QByteArray& p = frame.payload;
    if (!adapterFrameHolds(frame, AdapterAnswer::BusClock) || at(p, 0) >= kBusClockCount)
        return std::nullopt;
    return BusClockAnswer{static_cast<BusClock>(at(p, 0)), at(p, 1)};
}

std::optional<BusCounters> decodeCounters(const AdapterFrame& frame)
{
    const QByteArray& p = frame.payload;
    if (!adapterFrameHolds(frame, AdapterAnswer::Counters) &&
        !adapterFrameHolds(frame, AdapterAnswer::CountsBeforeReset))
        return std::nullopt;
    BusCounters c;
    c.exchanges = littleEndian32(p, 0);
    c.noAck = littleEndian32(p, 4);
    c.allFF = littleEndian32(p, 8);
    c.bad5A = littleEndian32(p, 12);
    c.padGone = littleEndian32(p, 16);
    c.padBack = littleEndian32(p, 20);
    return c;
}

PadKind PadInfo::kind() const
{
    return padKind(id, type);
}

const char* pressureButtonName(PressureButton button)
{
    return pressureRow(button).name;
}

std::optional<PressureButton> pressureButtonNamed(const QByteArray& name)
{
    for (const PressureRow& row : pressureRows()) {
        if (name == row.name)
            return row.pressure;
    }
    return std::nullopt;
}

namespace
{
struct BusClockText {
    const char* name;
    const char* hungarian; // the decimal comma
};
constexpr BusClockText kBusClockTexts[kBusClockCount] = {
    {"62.5 kHz", "62,5 kHz"},
    {"125 kHz", "125 kHz"},
    {"250 kHz", "250 kHz"},
    {"500 kHz", "500 kHz"},
};
} // namespace

const char* busClockName(BusClock clock)
{
    const auto at = static_cast<std::size_t>(clock);
    return at < std::size(kBusClockTexts) ? kBusClockTexts[at].name : "?";
}

const char* busClockHungarianName(BusClock clock)
{
    const auto at = static_cast<std::size_t>(clock);
    return at < std::size(kBusClockTexts) ? kBusClockTexts[at].hungarian : "";
}

int busClockHz(BusClock clock)
{
    return 62500 << static_cast<int>(clock);
}
