// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_discovery.h"
#include "adapter_frame_reader.h"
#include "adapter_protocol.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class AdapterConsumer;
class AnswerConsumer;
class ByteChannel;
struct ReceiveState;

// The conversation with whichever adapter is on the line, for the window and psxpad-cli alike.
// Every adapter gets the poll 0x31 and its answers go through the receive state exactly as they
// always have; once discovery has found psxpad's own adapter, the full poll takes the place of
// 0x31 one for one, its answer fills the same boxes through its eight seed bytes, and the other
// requests go out right behind a poll.
//
// Each write is a batch of requests, and each answer is matched to the request it answers: one
// that comes after its time limit is reported missing at the limit and dropped when it comes,
// never taken for a later request's. An adapter of version 2 echoes a tag written at the end of
// every batch, so several batches may be under way; with a version-1 adapter one batch is under
// way at a time, what came in before a batch is dropped before it is written, and after a missing
// answer the next batch starts with a hello, whose answer marks where the late answers end.
//
// The caller owns the line and the clock: it passes the time as monotonic milliseconds, calls
// poll() on its timer and receive() when bytes are waiting, and nothing here waits.
class AdapterSession
{
public:
    // What poll() did.
    enum class PollOutcome {
        Seed,     // the poll 0x31 went out
        Written,  // a full poll went out, with the waiting requests behind it
        Busy,     // nothing went out: a version-1 adapter's previous batch is still under way
        NotFound, // extended mode, but the line refused the write (it returned fewer bytes)
    };

    explicit AdapterSession(ReceiveState& seed);

    // The answer time of a full poll is measured on this clock, in nanoseconds; by default a
    // monotonic clock of the system's.
    void setNsClock(std::function<qint64()> nowNs);

    // The port has just opened, or reopened by itself after a loss. Discovery starts again and
    // the adapter's settings are sent once it has answered.
    void opened(qint64 nowMs);
    // The port is closed or went away.
    void closed();
    // After the connect procedure's settling wait: a hello goes out before the first poll.
    void settled(ByteChannel& link, qint64 nowMs);

    // One tick of the poll timer. With a view, answers found missing meanwhile are reported at
    // once; without, at the next receive() or advance().
    PollOutcome poll(ByteChannel& link, qint64 nowMs);
    PollOutcome poll(ByteChannel& link, qint64 nowMs, AdapterConsumer& view);
    // count bytes are waiting: seed answers go to seedView, the extended answers to view.
    void receive(ByteChannel& link, qint64 count, AnswerConsumer& seedView, AdapterConsumer& view,
                 qint64 nowMs);
    // Lets time limits run out when nothing arrives: reports the answers missing by now.
    void advance(qint64 nowMs, AdapterConsumer& view);
    // When advance() next has something to do if nothing arrives (a time limit ends, a hello
    // falls due), for a caller that sleeps between ticks.
    std::optional<qint64> nextDeadlineMs() const;

    // The settings the adapter applies to the pad; sent again after every discovery.
    void requestMode(PadMode mode, bool pressure);
    // Discovery does not send a mode: the pad stays as the adapter had it, until requestMode().
    void keepAdapterMode();
    // Kept running for the whole run: after the pad comes back, or after a gap between two
    // writes long enough for the adapter's watchdog, they are written again (motorsResent()).
    void requestMotors(MotorState motors);
    // What requestMotors() last asked for, off after a stop or a leave.
    // For the slot polled.
    MotorState motorsWanted() const
    {
        return slotCommands() ? m_slots[std::size_t(m_polledSlot)].motors : m_motorsWanted;
    }
    void requestCountersReset();
    void requestBusClock(BusClock clock);
    // Any request (adapterRequest(), busClockRequest() ...), behind the next poll. Its answer,
    // or its absence, comes to the view's requestDone() under the id returned; 0 when the adapter
    // does not speak the extended commands, so it will never be sent.
    quint32 send(const QByteArray& request);
    // The same, written at once with whatever else waits, without a poll; with a version-1
    // adapter whose batch is under way it waits for the next poll. 0: not sent.
    quint32 sendNow(ByteChannel& link, const QByteArray& request, qint64 nowMs);

    // Both motors off, written at once rather than behind the next poll. False when the
    // adapter does not speak the extended commands, so nothing was written. nowMs is when: the
    // answer's time limit runs from it, however long ago the last poll went out.
    bool stopMotors(ByteChannel& link, qint64 nowMs);
    // The adapter has answered a motors request with both motors off since the latest stop.
    bool motorsStopConfirmed() const { return m_stopConfirmed; }

    // Before the port closes, whatever ends the run: writes at once the requests that put the
    // adapter back as discovery found it (motors off; mode, pressure and bus clock as found).
    // False when nothing was written (no extended adapter, or the write failed). nowMs is when:
    // the run may have stopped polling long before it ends (an information box shown first), and
    // the answers' time limits run from the write, not from the last poll.
    bool leave(ByteChannel& link, qint64 nowMs);
    // The adapter has answered every request leave() wrote, and is as found.
    bool leftConfirmed() const;

    // The slots of a multitap (version 4). Slot 0, slot A, is the pad in the socket when there
    // is no multitap; polled, it gets the full poll and the commands without a slot exactly as
    // before. Another slot polled gets its slot poll, and requestMode() and requestMotors() go
    // to it; the first poll of a slot reads its settings as found, for leave().
    bool reachesSlots() const { return takes(AdapterCommand::SlotPoll); }
    // False, and nothing changed, for a slot beyond the last, or another than 0 when the adapter
    // found cannot reach slots (before discovery any slot is taken, and refused at it: the
    // session then polls slot 0).
    bool setPolledSlot(int slot);
    int polledSlot() const { return m_polledSlot; }
    // Every slot is polled at each tick, in one batch: the view's showSlotPoll() for each, and
    // the polled slot's answer also as the full poll's.
    void setPollAllSlots(bool all) { m_allSlots = all; }
    bool pollsAllSlots() const { return m_allSlots; }
    // A tap poll behind the next poll: its answer tells which slots hold a pad.
    void requestTapPoll();
    struct SlotState {
        // Of the slot's latest exchange, as its latest poll, tap poll or pad info told it.
        std::optional<std::uint8_t> id;
        std::optional<PadMode> foundMode;
        bool foundPressure = false;
        bool foundAsked = false;
        bool touched = false; // a mode or motors went to it through the slot commands
        MotorState motors;    // as asked for it
        // From the slot's latest pad info, and the ID it was read with.
        std::uint8_t type = 0xff;
        std::uint8_t infoId = 0xff;
        // The kind of the pad at its latest poll; the status type only while the ID is the
        // one it came with.
        PadKind kind() const;
    };
    const SlotState& slotState(int slot) const { return m_slots.at(std::size_t(slot)); }
    // Bit n: slot n held a pad at its latest exchange that the session heard of.
    std::uint8_t slotsHoldingPad() const;

    // Full polls take the place of 0x31.
    bool extended() const { return m_extended; }
    const AdapterDiscovery& discovery() const { return m_discovery; }
    // The found adapter's signature, its version included; nothing before discovery found one.
    const std::optional<AdapterSignature>& signature() const { return m_signature; }
    // The adapter as discovery found it: its bus clock from the hello, its mode and pressure
    // from the pad info read before any setting was sent (nothing until that has come).
    struct FoundSettings {
        BusClock clock = BusClock::Khz125;
        std::optional<PadMode> mode;
        bool pressure = false;
    };
    const FoundSettings& found() const { return m_found; }
    // The requests waiting for the next poll.
    const QList<QByteArray>& waiting() const { return m_waiting; }
    // The id of the latest full poll written, as requestDone() will name it; 0 before the first.
    quint32 latestPollId() const { return m_latestPollId; }
    // Batches written whose answers are not all in or reported missing.
    int underWay() const { return static_cast<int>(m_batches.size()); }
    PadMode mode() const { return m_mode; }
    bool pressure() const { return m_pressure; }

    // Bus counters are asked for about this often, for a live view of the bus.
    static constexpr int kCountersEveryMs = 1000;
    // How long a version-1 adapter's hello, written to find the end of late answers, is waited
    // for; after it the answers are taken again.
    static constexpr int kResyncHelloMs = 1000;
    // Version-2 batches kept waiting for their tag; the oldest goes when another is written.
    static constexpr int kMaxBatchesUnderWay = 64;

private:
    struct Pending {
        quint32 id = 0;
        std::uint8_t command = 0;
        QByteArray request;
        qint64 limitAtMs = 0;
        bool reported = false; // missing, already said
    };
    struct Arrived {
        AdapterFrame frame;
        qint64 atNs = 0;
    };
    struct Batch {
        std::uint8_t tag = 0;
        qint64 writtenMs = 0;
        qint64 writtenNs = 0;
        bool leaving = false;
        QList<Pending> requests;
    };

    void receiveSeed(ByteChannel& link, const QByteArray& chunk, AnswerConsumer& seedView,
                     AdapterConsumer& view, qint64 nowMs);
    void receiveFrames(const QByteArray& chunk, AnswerConsumer& seedView, AdapterConsumer& view,
                       qint64 nowMs);
    void takeTagged(const Arrived& arrived, AnswerConsumer& seedView, AdapterConsumer& view,
                    qint64 nowMs);
    void takeInStep(const Arrived& arrived, AnswerConsumer& seedView, AdapterConsumer& view,
                    qint64 nowMs);
    void settleBatch(Batch& batch, const QList<Arrived>& frames, AnswerConsumer& seedView,
                     AdapterConsumer& view, qint64 nowMs);
    bool matchInBatch(Batch& batch, const Arrived& arrived, AnswerConsumer& seedView,
                      AdapterConsumer& view, qint64 nowMs);
    void deliver(const Batch& batch, const Pending& pending, const Arrived& arrived,
                 AnswerConsumer& seedView, AdapterConsumer& view, qint64 nowMs);
    // Marks it missing; said to the view at the next flushReports().
    void markMissing(const Batch& batch, Pending& pending);
    // Every request whose limit has passed by now is missing.
    void expire(qint64 nowMs);
    void dropWaiting(char command);
    // Queues the wanted motors again, unless they are off or already waiting.
    void resendMotors();
    void routeSlotAnswer(const AdapterFrame& frame, AnswerConsumer& seedView,
                         AdapterConsumer& view);
    // The polled slot's first poll: its settings as found, then the session's mode.
    void enterSlot(int slot);
    bool slotCommands() const { return m_polledSlot != 0 && reachesSlots(); }
    void flushReports(AdapterConsumer& view);
    void route(const AdapterFrame& frame, AnswerConsumer& seedView, AdapterConsumer& view,
               qint64 nowMs);
    void writeHelloIfDue(ByteChannel& link, bool lineFree, qint64 nowMs);
    void begin(const AdapterSignature& signature, AdapterConsumer& view, qint64 nowMs);
    quint32 queue(const QByteArray& request);
    bool tagged() const;
    // The adapter found speaks the extended commands and shows the capability this one needs.
    bool takes(AdapterCommand command) const;
    bool batchMayGo() const;
    // Writes the waiting requests as one batch, after `first` when given. False when the line
    // took fewer bytes than asked.
    bool writeBatch(ByteChannel& link, const QByteArray& first, qint64 nowMs, bool leaving = false);
    qint64 nowNs() const;
    void forgetConversation();

    ReceiveState& m_seed;
    std::function<qint64()> m_nowNs;
    AdapterDiscovery m_discovery;
    AdapterFrameReader m_frames;
    QList<QByteArray> m_waiting;
    QList<quint32> m_waitingIds;
    quint32 m_nextId = 1;
    std::optional<AdapterSignature> m_signature;
    FoundSettings m_found;
    bool m_foundAsked = false; // the pad info before the settings is on its way
    bool m_extended = false;
    bool m_keepMode = false;
    PadMode m_mode = PadMode::AnalogLocked;
    // The window is about pressure; a pad without it says so there.
    bool m_pressure = true;
    std::optional<std::uint8_t> m_lastId; // of the latest full poll
    qint64 m_countersAskedMs = 0;
    bool m_stopConfirmed = false;
    bool m_stopWritten = false;
    bool m_leaveWritten = false;
    bool m_leaveAsFound = false;
    int m_leaveOutstanding = 0;
    PadMode m_leaveMode = PadMode::AnalogLocked;
    bool m_leavePressure = false;
    qint64 m_lastNowMs = 0;
    quint32 m_latestPollId = 0;
    MotorState m_motorsWanted;
    std::optional<qint64> m_lastWriteMs;
    bool m_resendSaid = true; // motorsResent() has been called for the latest resend

    int m_polledSlot = 0;
    bool m_allSlots = false;
    std::array<SlotState, kSlotCount> m_slots{};
    std::array<PadMode, kSlotCount> m_leaveSlotMode{};
    std::array<bool, kSlotCount> m_leaveSlotPressure{};

    QList<Batch> m_batches; // written, not yet settled, oldest first
    QList<Arrived> m_held;  // version 2: frames waiting for the tag that follows them
    std::uint8_t m_nextTag = 0;
    bool m_outOfStep = false;     // version 1: an answer went missing, a hello marks the end
    QList<qint64> m_resyncHellos; // version 1: when each such hello went out
    struct Missing {
        quint32 id;
        std::uint8_t command;
        qint64 writtenNs;
    };
    QList<Missing> m_unreported; // found missing by poll() without a view
};
