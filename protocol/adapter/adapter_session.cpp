// SPDX-License-Identifier: MIT
#include "adapter_session.h"

#include "adapter_answers.h"
#include "adapter_commands.h"
#include "adapter_consumer.h"
#include "adapter_requests.h"
#include "answer_consumer.h"
#include "byte_channel.h"
#include "pad_fields.h"
#include "receive_state.h"

#include <chrono>
#include <exception>

namespace
{
constexpr auto kFullPollCommand = static_cast<std::uint8_t>(AdapterCommand::FullPoll);
constexpr auto kMotorsCommand = static_cast<char>(AdapterCommand::Motors);
constexpr auto kSlotPollCommand = static_cast<std::uint8_t>(AdapterCommand::SlotPoll);
constexpr auto kSlotMotorsCommand = static_cast<char>(AdapterCommand::SlotMotors);
constexpr std::uint8_t kNoPadId = 0xff;
// A version-2 adapter's frames waiting for their tag; more than a batch ever gets is noise.
constexpr int kMaxHeldFrames = 32;

qint64 systemNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

AdapterSession::AdapterSession(ReceiveState& seed) : m_seed(seed), m_nowNs(systemNowNs) {}

void AdapterSession::setNsClock(std::function<qint64()> nowNs)
{
    m_nowNs = nowNs ? std::move(nowNs) : std::function<qint64()>(systemNowNs);
}

qint64 AdapterSession::nowNs() const
{
    return m_nowNs();
}

void AdapterSession::forgetConversation()
{
    m_frames.clear();
    m_waiting.clear();
    m_waitingIds.clear();
    m_batches.clear();
    m_held.clear();
    m_resyncHellos.clear();
    m_outOfStep = false;
    m_extended = false;
    m_lastId.reset();
    m_lastWriteMs.reset();
}

void AdapterSession::opened(qint64 nowMs)
{
    m_lastNowMs = nowMs;
    m_discovery.portOpened(nowMs);
    forgetConversation();
    m_signature.reset();
    m_found = {};
    m_foundAsked = false;
    m_leaveWritten = false;
    // A new open may be a new adapter: the motors start off, until asked again.
    m_motorsWanted = {};
    m_slots = {};
}

void AdapterSession::closed()
{
    m_discovery.portClosed();
    forgetConversation();
}

void AdapterSession::settled(ByteChannel& link, qint64 nowMs)
{
    m_lastNowMs = nowMs;
    // No poll has gone out yet, so no answer can be mistaken for the hello's.
    writeHelloIfDue(link, true, nowMs);
}

bool AdapterSession::tagged() const
{
    return m_signature &&
           m_signature->version >= adapterCommandRow(AdapterCommand::Sync).sinceVersion;
}

bool AdapterSession::takes(AdapterCommand command) const
{
    return m_extended && m_signature && adapterTakes(m_signature->capabilities, command);
}

bool AdapterSession::batchMayGo() const
{
    // A version-1 adapter's answers carry nothing that says which request they answer: they
    // are told apart by coming while only one batch is under way.
    return tagged() || m_batches.isEmpty();
}

AdapterSession::PollOutcome AdapterSession::poll(ByteChannel& link, qint64 nowMs)
{
    if (!m_extended) {
        m_seed.sendPoll(link);
        m_discovery.advance(nowMs);
        return PollOutcome::Seed;
    }
    m_seed.status = kPollingTag;
    m_lastNowMs = nowMs;
    // The limits that ran out are settled first, so that a version-1 batch whose answers are
    // missing by now does not hold back this poll.
    expire(nowMs);
    if (!batchMayGo())
        return PollOutcome::Busy;
    // Nothing reached the adapter for the watchdog's time: it has stopped them by now.
    if (m_lastWriteMs && nowMs - *m_lastWriteMs >= kMotorWatchdogMs)
        resendMotors();
    if (takes(AdapterCommand::Counters) && nowMs - m_countersAskedMs >= kCountersEveryMs) {
        queue(adapterRequest(AdapterCommand::Counters));
        m_countersAskedMs = nowMs;
    }
    QByteArray first = adapterRequest(AdapterCommand::FullPoll);
    if (m_allSlots && reachesSlots()) {
        first = slotPollRequest(0);
        for (int slot = 1; slot < kSlotCount; ++slot)
            queue(slotPollRequest(slot));
    } else if (slotCommands()) {
        first = slotPollRequest(m_polledSlot);
    }
    // The poll first, so that its answer is never held up behind a slower request.
    return writeBatch(link, first, nowMs) ? PollOutcome::Written : PollOutcome::NotFound;
}

AdapterSession::PollOutcome AdapterSession::poll(ByteChannel& link, qint64 nowMs,
                                                 AdapterConsumer& view)
{
    const PollOutcome outcome = poll(link, nowMs);
    flushReports(view);
    return outcome;
}

void AdapterSession::resendMotors()
{
    const auto waiting = [this](char command, int slot) {
        for (const QByteArray& r : std::as_const(m_waiting))
            if (r.at(0) == command && (slot < 0 || r.at(1) == char(slot)))
                return true;
        return false;
    };
    if (m_motorsWanted != MotorState{} && takes(AdapterCommand::Motors) &&
        !waiting(kMotorsCommand, -1)) {
        queue(motorsRequest(m_motorsWanted));
        m_resendSaid = false;
    }
    if (!reachesSlots())
        return;
    for (int slot = 1; slot < kSlotCount; ++slot) {
        const MotorState motors = m_slots[std::size_t(slot)].motors;
        if (motors != MotorState{} && !waiting(kSlotMotorsCommand, slot)) {
            queue(slotMotorsRequest(slot, motors));
            m_resendSaid = false;
        }
    }
}

void AdapterSession::flushReports(AdapterConsumer& view)
{
    if (!m_resendSaid) {
        m_resendSaid = true;
        view.motorsResent(motorsWanted());
    }
    const QList<Missing> missing = std::exchange(m_unreported, {});
    for (const Missing& m : missing) {
        AdapterExchange exchange;
        exchange.id = m.id;
        exchange.command = m.command;
        exchange.writtenNs = m.writtenNs;
        view.requestDone(exchange);
    }
}

bool AdapterSession::writeBatch(ByteChannel& link, const QByteArray& first, qint64 nowMs,
                                bool leaving)
{
    Batch batch;
    batch.leaving = leaving;
    QByteArray bytes;
    if (!tagged() && m_outOfStep) {
        // Everything the adapter still owes comes before this hello's answer.
        bytes.append(adapterRequest(AdapterCommand::Hello));
        m_resyncHellos.append(nowMs);
        m_outOfStep = false;
    }
    auto add = [&](const QByteArray& request, quint32 id) {
        const auto command = static_cast<std::uint8_t>(request.at(0));
        bytes.append(request);
        batch.requests.append({id, command, request, nowMs + adapterTimeLimitMs(command), false});
    };
    if (!first.isEmpty()) {
        const quint32 id = m_nextId++;
        const auto command = static_cast<std::uint8_t>(first.at(0));
        if (command == kFullPollCommand || command == kSlotPollCommand)
            m_latestPollId = id;
        add(first, id);
    }
    for (qsizetype i = 0; i < m_waiting.size(); ++i)
        add(m_waiting.at(i), m_waitingIds.at(i));
    m_waiting.clear();
    m_waitingIds.clear();
    if (batch.requests.isEmpty())
        return true;
    if (tagged()) {
        batch.tag = m_nextTag++;
        bytes.append(syncRequest(batch.tag));
    } else if (m_resyncHellos.isEmpty() && m_batches.isEmpty()) {
        // In step with nothing under way, what has come in answers nothing written since.
        link.discardWaiting();
        m_frames.clear();
    }
    const qint64 written = link.write(bytes);
    m_lastWriteMs = nowMs;
    batch.writtenMs = nowMs;
    batch.writtenNs = nowNs();
    if (tagged() && m_batches.size() >= kMaxBatchesUnderWay) {
        Batch& oldest = m_batches.first();
        for (Pending& p : oldest.requests)
            markMissing(oldest, p);
        m_batches.removeFirst();
    }
    m_batches.append(batch);
    return written == bytes.size();
}

void AdapterSession::receive(ByteChannel& link, qint64 count, AnswerConsumer& seedView,
                             AdapterConsumer& view, qint64 nowMs)
{
    const QByteArray chunk = link.readStr(count);
    if (m_extended)
        receiveFrames(chunk, seedView, view, nowMs);
    else
        receiveSeed(link, chunk, seedView, view, nowMs);
}

void AdapterSession::receiveSeed(ByteChannel& link, const QByteArray& chunk,
                                 AnswerConsumer& seedView, AdapterConsumer& view, qint64 nowMs)
{
    m_seed.accept(chunk, seedView);
    const bool undecided = m_discovery.result() == AdapterDiscovery::Result::Unknown;
    m_discovery.received(chunk, nowMs);
    if (undecided && m_discovery.result() == AdapterDiscovery::Result::Extended) {
        begin(*m_discovery.signature(), view, nowMs);
        if (m_extended && !m_waiting.isEmpty())
            writeBatch(link, {}, nowMs);
        return;
    }
    if (m_seed.status != kPollingTag || !m_seed.answered)
        return;
    // The poll has its answer, so the line is free until the next one: the place for a hello.
    writeHelloIfDue(link, true, nowMs);
    // What comes after the answer is dropped at the next poll anyway; only a hello's answer may
    // still be on its way.
    if (m_discovery.result() != AdapterDiscovery::Result::Unknown)
        link.muteUntilDiscard();
}

void AdapterSession::receiveFrames(const QByteArray& chunk, AnswerConsumer& seedView,
                                   AdapterConsumer& view, qint64 nowMs)
{
    m_lastNowMs = nowMs;
    // What is here came by now: it is taken before the limits that end now are applied, so that
    // a caller that reads late does not turn answers that came in time into missing ones.
    m_frames.append(chunk);
    const qint64 atNs = nowNs();
    while (const std::optional<AdapterFrame> frame = m_frames.next()) {
        const Arrived arrived{*frame, atNs};
        if (tagged())
            takeTagged(arrived, seedView, view, nowMs);
        else
            takeInStep(arrived, seedView, view, nowMs);
    }
    expire(nowMs);
    flushReports(view);
}

void AdapterSession::takeTagged(const Arrived& arrived, AnswerConsumer& seedView,
                                AdapterConsumer& view, qint64 nowMs)
{
    const std::optional<std::uint8_t> tag = decodeSync(arrived.frame);
    if (!tag) {
        if (m_held.size() >= kMaxHeldFrames)
            m_held.removeFirst();
        m_held.append(arrived);
        return;
    }
    const QList<Arrived> frames = std::exchange(m_held, {});
    qsizetype at = -1;
    for (qsizetype i = 0; i < m_batches.size(); ++i)
        if (m_batches.at(i).tag == *tag) {
            at = i;
            break;
        }
    // A tag written before the port reopened, or noise that passed for one: what came before
    // it answers nothing under way.
    if (at < 0)
        return;
    // A batch before this one whose tag never came (noise took it) may have its answers among
    // these frames: none of them can be told to be this batch's, so none is taken.
    const bool clean = at == 0;
    for (qsizetype i = 0; i <= at; ++i) {
        Batch batch = m_batches.takeFirst();
        settleBatch(batch, clean && i == at ? frames : QList<Arrived>{}, seedView, view, nowMs);
    }
}

void AdapterSession::takeInStep(const Arrived& arrived, AnswerConsumer& seedView,
                                AdapterConsumer& view, qint64 nowMs)
{
    m_resyncHellos.removeIf([nowMs](qint64 at) { return nowMs - at >= kResyncHelloMs; });
    if (!m_resyncHellos.isEmpty()) {
        if (decodeHello(arrived.frame))
            m_resyncHellos.removeFirst();
        // Before the hello's answer: owed to a batch whose answers were already missing.
        return;
    }
    // Only a stop or a leave is written while a batch is under way; an answer that none before
    // it asked for is the later batch's, and the earlier ones' answers are lost.
    qsizetype owner = -1;
    for (qsizetype i = 0; i < m_batches.size() && owner < 0; ++i)
        for (const Pending& p : m_batches.at(i).requests)
            if (p.command == arrived.frame.command) {
                owner = i;
                break;
            }
    if (owner < 0)
        return;
    for (qsizetype i = 0; i < owner; ++i) {
        for (Pending& p : m_batches[0].requests)
            markMissing(m_batches[0], p);
        m_batches.removeFirst();
    }
    Batch& batch = m_batches.first();
    matchInBatch(batch, arrived, seedView, view, nowMs);
    bool open = false;
    for (const Pending& p : batch.requests)
        open = open || !p.reported;
    if (!open)
        m_batches.removeFirst();
}

bool AdapterSession::matchInBatch(Batch& batch, const Arrived& arrived, AnswerConsumer& seedView,
                                  AdapterConsumer& view, qint64 nowMs)
{
    // Answers come in the order of the requests, so a request passed over lost its answer.
    for (qsizetype i = 0; i < batch.requests.size(); ++i) {
        Pending& pending = batch.requests[i];
        if (pending.command != arrived.frame.command)
            continue;
        const bool late = pending.reported;
        const Pending taken = pending;
        for (qsizetype j = 0; j < i; ++j)
            markMissing(batch, batch.requests[j]);
        batch.requests.remove(0, i + 1);
        if (!late)
            deliver(batch, taken, arrived, seedView, view, nowMs);
        return !late;
    }
    return false;
}

void AdapterSession::settleBatch(Batch& batch, const QList<Arrived>& frames,
                                 AnswerConsumer& seedView, AdapterConsumer& view, qint64 nowMs)
{
    for (const Arrived& arrived : frames)
        matchInBatch(batch, arrived, seedView, view, nowMs);
    // The tag came after them: whatever is still unanswered will not be.
    for (Pending& pending : batch.requests)
        markMissing(batch, pending);
    flushReports(view);
}

void AdapterSession::markMissing(const Batch& batch, Pending& pending)
{
    if (pending.reported)
        return;
    pending.reported = true;
    if (batch.leaving)
        m_leaveAsFound = false;
    m_unreported.append({pending.id, pending.command, batch.writtenNs});
}

void AdapterSession::expire(qint64 nowMs)
{
    for (Batch& batch : m_batches)
        for (Pending& pending : batch.requests)
            if (nowMs >= pending.limitAtMs)
                markMissing(batch, pending);
    if (tagged())
        return;
    m_batches.removeIf([this](const Batch& b) {
        for (const Pending& p : b.requests)
            if (!p.reported)
                return false;
        // Its answers may still come, before those of the next batch.
        m_outOfStep = true;
        return true;
    });
}

void AdapterSession::advance(qint64 nowMs, AdapterConsumer& view)
{
    m_lastNowMs = nowMs;
    if (!m_extended) {
        m_discovery.advance(nowMs);
        return;
    }
    expire(nowMs);
    flushReports(view);
}

std::optional<qint64> AdapterSession::nextDeadlineMs() const
{
    if (!m_extended)
        return m_discovery.nextEventMs();
    std::optional<qint64> next;
    for (const Batch& batch : m_batches)
        for (const Pending& pending : batch.requests)
            if (!pending.reported && (!next || pending.limitAtMs < *next))
                next = pending.limitAtMs;
    return next;
}

void AdapterSession::deliver(const Batch& batch, const Pending& pending, const Arrived& arrived,
                             AnswerConsumer& seedView, AdapterConsumer& view, qint64 nowMs)
{
    // What went missing before this answer is said before it.
    flushReports(view);
    route(arrived.frame, seedView, view, nowMs);
    if (batch.leaving) {
        const AdapterFrame& f = arrived.frame;
        bool asFound = true;
        if (const auto motors = decodeMotors(f))
            asFound = *motors == MotorState{};
        else if (const auto info = decodePadInfo(f))
            asFound = info->mode == m_leaveMode && info->pressure == m_leavePressure;
        else if (const auto clock = decodeBusClock(f))
            asFound = clock->clock == m_found.clock;
        else if (const auto slotMotors = decodeSlotMotors(f))
            asFound = slotMotors->value == MotorState{};
        else if (const auto slotInfo = decodeSlotInfo(f))
            asFound = slotInfo->value.mode == m_leaveSlotMode[std::size_t(slotInfo->slot)] &&
                      slotInfo->value.pressure == m_leaveSlotPressure[std::size_t(slotInfo->slot)];
        m_leaveAsFound = m_leaveAsFound && asFound;
        --m_leaveOutstanding;
    }
    AdapterExchange exchange;
    exchange.id = pending.id;
    exchange.command = pending.command;
    exchange.writtenNs = batch.writtenNs;
    exchange.answeredNs = arrived.atNs;
    exchange.frame = arrived.frame;
    view.requestDone(exchange);
}

void AdapterSession::route(const AdapterFrame& frame, AnswerConsumer& seedView,
                           AdapterConsumer& view, qint64 nowMs)
{
    Q_UNUSED(nowMs);
    const AdapterCommandRow* row = adapterCommandRow(frame.command);
    if (!row)
        return;
    switch (row->answer) {
    case AdapterAnswer::FullPoll:
        if (const auto poll = decodeFullPoll(frame)) {
            seedView.showAnswer(poll->seedAnswer);
            m_seed.answered = true;
            seedView.answerDone();
            view.showFullPoll(*poll);
            // A pad plugged in, pulled out, reset or switched shows a new ID: its kind and mode
            // are asked for again.
            const auto id = static_cast<std::uint8_t>(poll->padBytes.at(0));
            if (m_lastId != id && takes(AdapterCommand::PadInfo))
                queue(adapterRequest(AdapterCommand::PadInfo));
            // The adapter stopped the motors when the pad went; they run again for this one.
            if (m_lastId == 0xff && id != 0xff)
                resendMotors();
            m_lastId = id;
            m_slots[0].id = id;
        }
        break;
    case AdapterAnswer::SlotPoll:
    case AdapterAnswer::TapPoll:
    case AdapterAnswer::SlotInfo:
    case AdapterAnswer::SlotMotors:
        routeSlotAnswer(frame, seedView, view);
        break;
    case AdapterAnswer::PadInfo:
        if (const auto info = decodePadInfo(frame)) {
            // The mode's answer is the state after the setting, not the one found.
            if (m_foundAsked && row->command == AdapterCommand::PadInfo) {
                m_found.mode = info->mode;
                m_found.pressure = info->pressure;
                m_foundAsked = false;
            }
            // The pad info names the ID of slot A's latest exchange.
            m_slots[0].id = info->id;
            m_slots[0].type = info->type;
            m_slots[0].infoId = info->id;
            // Slot A's, which the view shows only while it is the slot polled.
            if (!slotCommands())
                view.showPadInfo(*info);
        }
        break;
    case AdapterAnswer::Motors:
        if (const auto motors = decodeMotors(frame)) {
            if (m_stopWritten && *motors == MotorState{} && !slotCommands())
                m_stopConfirmed = true;
            view.showMotors(*motors);
        }
        break;
    case AdapterAnswer::Counters:
        if (const auto counters = decodeCounters(frame))
            view.showCounters(*counters);
        break;
    case AdapterAnswer::CountsBeforeReset:
        if (decodeCounters(frame))
            view.showCounters(BusCounters{});
        break;
    case AdapterAnswer::Signature:
    case AdapterAnswer::BusClock:
    case AdapterAnswer::Tag:
    case AdapterAnswer::Capture: // the record is the asker's, through requestDone()
        break;
    }
}

void AdapterSession::routeSlotAnswer(const AdapterFrame& frame, AnswerConsumer& seedView,
                                     AdapterConsumer& view)
{
    if (const auto tap = decodeTapPoll(frame)) {
        const QByteArray& bytes = tap->padBytes;
        const bool multitap = !tap->damaged() && static_cast<std::uint8_t>(bytes.at(0)) ==
                                                     padKindRow(PadKind::Multitap).id;
        for (int slot = 0; slot < kSlotCount; ++slot) {
            const int at = 2 + slot * kMultitapSlotBytes;
            // Without a multitap the pad answers for slot A, and no other slot answers.
            m_slots[std::size_t(slot)].id =
                multitap ? static_cast<std::uint8_t>(bytes.at(at))
                         : (slot == 0 ? static_cast<std::uint8_t>(bytes.at(0)) : kNoPadId);
        }
        view.showTapPoll(*tap);
        return;
    }
    if (const auto polled = decodeSlotPoll(frame)) {
        const FullPoll& poll = polled->value;
        SlotState& state = m_slots[std::size_t(polled->slot)];
        const auto id = static_cast<std::uint8_t>(poll.padBytes.at(0));
        const std::optional<std::uint8_t> before =
            polled->slot == 0 ? m_lastId : std::optional<std::uint8_t>(state.id);
        state.id = id;
        if (polled->slot == 0)
            m_lastId = id;
        if (polled->slot == m_polledSlot) {
            seedView.showAnswer(poll.seedAnswer);
            m_seed.answered = true;
            seedView.answerDone();
            view.showFullPoll(poll);
        }
        // As with the full poll: a new ID asks for the slot's kind and mode again.
        if (before != id && (polled->slot == m_polledSlot || m_allSlots))
            queue(polled->slot == 0 ? adapterRequest(AdapterCommand::PadInfo)
                                    : slotInfoRequest(polled->slot));
        if (before == kNoPadId && id != kNoPadId)
            resendMotors();
        view.showSlotPoll(polled->slot, poll);
        return;
    }
    if (const auto info = decodeSlotInfo(frame)) {
        SlotState& state = m_slots[std::size_t(info->slot)];
        state.id = info->value.id;
        state.type = info->value.type;
        state.infoId = info->value.id;
        if (state.foundAsked) {
            state.foundMode = info->value.mode;
            state.foundPressure = info->value.pressure;
            state.foundAsked = false;
        }
        if (info->slot == m_polledSlot)
            view.showPadInfo(info->value);
        return;
    }
    if (const auto motors = decodeSlotMotors(frame)) {
        if (motors->slot == m_polledSlot) {
            if (m_stopWritten && motors->value == MotorState{})
                m_stopConfirmed = true;
            view.showMotors(motors->value);
        }
    }
}

void AdapterSession::enterSlot(int slot)
{
    SlotState& state = m_slots[std::size_t(slot)];
    if (!state.foundMode && !state.foundAsked) {
        queue(slotInfoRequest(slot));
        state.foundAsked = true;
    }
    if (!m_keepMode) {
        queue(slotModeRequest(slot, m_mode, m_pressure));
        state.touched = true;
    }
}

bool AdapterSession::setPolledSlot(int slot)
{
    if (slot < 0 || slot >= kSlotCount || (m_extended && slot != 0 && !reachesSlots()))
        return false;
    if (slot == m_polledSlot)
        return true;
    m_polledSlot = slot;
    if (!m_extended)
        return true;
    if (slot != 0)
        enterSlot(slot);
    else if (takes(AdapterCommand::PadInfo))
        queue(adapterRequest(AdapterCommand::PadInfo));
    return true;
}

void AdapterSession::requestTapPoll()
{
    if (takes(AdapterCommand::TapPoll))
        queue(adapterRequest(AdapterCommand::TapPoll));
}

PadKind AdapterSession::SlotState::kind() const
{
    if (!id)
        return PadKind::None;
    return padKind(*id, infoId == *id ? type : 0xff);
}

std::uint8_t AdapterSession::slotsHoldingPad() const
{
    std::uint8_t bits = 0;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const auto& id = m_slots[std::size_t(slot)].id;
        if (id && *id != kNoPadId)
            bits |= std::uint8_t(1u << slot);
    }
    return bits;
}

void AdapterSession::writeHelloIfDue(ByteChannel& link, bool lineFree, qint64 nowMs)
{
    const QByteArray hello = m_discovery.requestDue(nowMs, lineFree);
    if (hello.isEmpty())
        return;
    // Discovery is never the one to report an error: a line that fails here fails the next
    // poll's write too, and that one says so.
    try {
        link.write(hello);
    } catch (const std::exception&) {
    }
}

void AdapterSession::begin(const AdapterSignature& signature, AdapterConsumer& view, qint64 nowMs)
{
    if (!adapterTakes(signature.capabilities, AdapterCommand::FullPoll))
        return;
    m_signature = signature;
    m_extended = true;
    forgetConversation();
    m_extended = true;
    m_found = {};
    m_found.clock = signature.clock;
    // What the adapter applies before anything is sent: read first, since leave() puts it back.
    if (takes(AdapterCommand::PadInfo)) {
        queue(adapterRequest(AdapterCommand::PadInfo));
        m_foundAsked = true;
    }
    // The adapter may have been reset with the port, and a motor may still run from a run
    // that was killed: both start from a known state.
    if (takes(AdapterCommand::Motors))
        queue(motorsRequest({}));
    if (takes(AdapterCommand::Mode) && !m_keepMode)
        queue(modeRequest(m_mode, m_pressure));
    if (takes(AdapterCommand::Counters)) {
        queue(adapterRequest(AdapterCommand::Counters));
        m_countersAskedMs = nowMs;
    }
    // A slot asked for before the adapter was known: refused by one that cannot reach slots.
    if (!reachesSlots()) {
        m_polledSlot = 0;
        m_allSlots = false;
    } else if (m_allSlots) {
        for (int slot = 1; slot < kSlotCount; ++slot)
            enterSlot(slot);
    } else if (m_polledSlot != 0) {
        enterSlot(m_polledSlot);
    }
    view.adapterFound(signature);
}

void AdapterSession::requestMode(PadMode mode, bool pressure)
{
    m_mode = mode;
    m_pressure = pressure;
    m_keepMode = false;
    if (slotCommands()) {
        m_slots[std::size_t(m_polledSlot)].touched = true;
        queue(slotModeRequest(m_polledSlot, mode, pressure));
    } else if (takes(AdapterCommand::Mode)) {
        queue(modeRequest(mode, pressure));
    }
}

void AdapterSession::keepAdapterMode()
{
    m_keepMode = true;
}

void AdapterSession::requestMotors(MotorState motors)
{
    if (!takes(AdapterCommand::Motors))
        return;
    m_stopWritten = false;
    if (slotCommands()) {
        const int slot = m_polledSlot;
        for (qsizetype i = m_waiting.size() - 1; i >= 0; --i)
            if (m_waiting.at(i).at(0) == kSlotMotorsCommand &&
                m_waiting.at(i).at(1) == char(slot)) {
                m_waiting.removeAt(i);
                m_waitingIds.removeAt(i);
            }
        m_slots[std::size_t(slot)].motors = motors;
        m_slots[std::size_t(slot)].touched = true;
        queue(slotMotorsRequest(slot, motors));
        return;
    }
    // A dragged slider asks many times between two polls; only its latest value matters.
    dropWaiting(kMotorsCommand);
    m_motorsWanted = motors;
    queue(motorsRequest(motors));
}

void AdapterSession::requestCountersReset()
{
    if (takes(AdapterCommand::CountersReset))
        queue(adapterRequest(AdapterCommand::CountersReset));
}

void AdapterSession::requestBusClock(BusClock clock)
{
    if (takes(AdapterCommand::BusClock))
        queue(busClockRequest(clock));
}

quint32 AdapterSession::send(const QByteArray& request)
{
    if (!m_extended || request.isEmpty())
        return 0;
    return queue(request);
}

quint32 AdapterSession::sendNow(ByteChannel& link, const QByteArray& request, qint64 nowMs)
{
    const quint32 id = send(request);
    if (id == 0 || !batchMayGo())
        return id;
    return writeBatch(link, {}, nowMs) ? id : 0;
}

bool AdapterSession::stopMotors(ByteChannel& link, qint64 nowMs)
{
    if (!takes(AdapterCommand::Motors))
        return false;
    dropWaiting(kMotorsCommand);
    dropWaiting(kSlotMotorsCommand);
    m_stopWritten = true;
    m_stopConfirmed = false;
    m_motorsWanted = {};
    // At once, on its own: a version-1 batch under way is no reason to let the motors run on.
    const QList<QByteArray> waiting = std::exchange(m_waiting, {});
    const QList<quint32> ids = std::exchange(m_waitingIds, {});
    for (int slot = 1; slot < kSlotCount; ++slot) {
        SlotState& state = m_slots[std::size_t(slot)];
        if (state.touched && reachesSlots()) {
            state.motors = {};
            queue(slotMotorsRequest(slot, {}));
        }
    }
    m_lastNowMs = nowMs;
    const bool written = writeBatch(link, motorsRequest({}), nowMs);
    m_waiting = waiting;
    m_waitingIds = ids;
    return written;
}

bool AdapterSession::leave(ByteChannel& link, qint64 nowMs)
{
    m_lastNowMs = nowMs;
    m_leaveWritten = false;
    if (!m_extended)
        return false;
    m_waiting.clear();
    m_waitingIds.clear();
    if (takes(AdapterCommand::Motors)) {
        m_stopWritten = true;
        m_stopConfirmed = false;
        m_motorsWanted = {};
        queue(motorsRequest({}));
    }
    if (takes(AdapterCommand::Mode)) {
        // Never read: the settings the adapter takes at its start.
        m_leaveMode = m_found.mode.value_or(PadMode::AnalogLocked);
        m_leavePressure = m_found.mode && m_found.pressure && m_leaveMode != PadMode::Digital;
        queue(modeRequest(m_leaveMode, m_leavePressure));
    }
    if (takes(AdapterCommand::BusClock))
        queue(busClockRequest(m_found.clock));
    // Each slot the run reached through the slot commands, as its first poll found it.
    for (int slot = 1; slot < kSlotCount && reachesSlots(); ++slot) {
        SlotState& state = m_slots[std::size_t(slot)];
        if (!state.touched)
            continue;
        state.motors = {};
        queue(slotMotorsRequest(slot, {}));
        m_leaveSlotMode[std::size_t(slot)] = state.foundMode.value_or(PadMode::AnalogLocked);
        m_leaveSlotPressure[std::size_t(slot)] =
            state.foundMode && state.foundPressure && *state.foundMode != PadMode::Digital;
        queue(slotModeRequest(slot, m_leaveSlotMode[std::size_t(slot)],
                              m_leaveSlotPressure[std::size_t(slot)]));
    }
    if (m_waiting.isEmpty())
        return false;
    m_leaveOutstanding = static_cast<int>(m_waiting.size());
    m_leaveAsFound = true;
    try {
        m_leaveWritten = writeBatch(link, {}, nowMs, true);
    } catch (const std::exception&) {
        m_leaveWritten = false;
    }
    return m_leaveWritten;
}

bool AdapterSession::leftConfirmed() const
{
    return m_leaveWritten && m_leaveOutstanding == 0 && m_leaveAsFound;
}

void AdapterSession::dropWaiting(char command)
{
    for (qsizetype i = m_waiting.size() - 1; i >= 0; --i)
        if (m_waiting.at(i).at(0) == command) {
            m_waiting.removeAt(i);
            m_waitingIds.removeAt(i);
        }
}

quint32 AdapterSession::queue(const QByteArray& request)
{
    const quint32 id = m_nextId++;
    m_waiting.append(request);
    m_waitingIds.append(id);
    return id;
}
