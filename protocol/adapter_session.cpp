// SPDX-License-Identifier: MIT
#include "adapter_session.h"

#include "adapter_answers.h"
#include "adapter_consumer.h"
#include "adapter_requests.h"
#include "answer_consumer.h"
#include "byte_channel.h"
#include "receive_state.h"

#include <exception>

void AdapterSession::opened(qint64 nowMs)
{
    m_discovery.portOpened(nowMs);
    m_frames.clear();
    m_waiting.clear();
    m_signature.reset();
    m_extended = false;
    m_lastId.reset();
}

void AdapterSession::closed()
{
    m_discovery.portClosed();
    m_frames.clear();
    m_waiting.clear();
    m_extended = false;
    m_lastId.reset();
}

void AdapterSession::settled(ByteChannel& link, qint64 nowMs)
{
    // No poll has gone out yet, so no answer can be mistaken for the hello's.
    writeHelloIfDue(link, true, nowMs);
}

void AdapterSession::poll(ByteChannel& link, qint64 nowMs)
{
    if (!m_extended) {
        m_seed.sendPoll(link);
        m_discovery.advance(nowMs);
        return;
    }
    m_seed.status = kPollingTag;
    if (m_signature->capabilities & kCanCounters && nowMs - m_countersAskedMs >= kCountersEveryMs) {
        queue(adapterRequest(AdapterCommand::Counters));
        m_countersAskedMs = nowMs;
    }
    // One write: the poll first, so that its answer is never held up behind a slower request.
    QByteArray bytes = adapterRequest(AdapterCommand::FullPoll);
    for (const QByteArray& request : std::as_const(m_waiting))
        bytes.append(request);
    m_waiting.clear();
    link.write(bytes);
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
        writeWaiting(link);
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
    m_frames.append(chunk);
    while (const std::optional<AdapterFrame> frame = m_frames.next())
        route(*frame, seedView, view, nowMs);
}

void AdapterSession::route(const AdapterFrame& frame, AnswerConsumer& seedView,
                           AdapterConsumer& view, qint64 nowMs)
{
    Q_UNUSED(nowMs);
    switch (static_cast<AdapterCommand>(frame.command)) {
    case AdapterCommand::FullPoll:
        if (const auto poll = decodeFullPoll(frame)) {
            seedView.showAnswer(poll->seedAnswer);
            m_seed.answered = true;
            seedView.answerDone();
            view.showFullPoll(*poll);
            // A pad plugged in, pulled out, reset or switched shows a new ID: its kind and mode
            // are asked for again.
            const auto id = static_cast<std::uint8_t>(poll->padBytes.at(0));
            if (m_lastId != id && m_signature->capabilities & kCanPadInfo)
                queue(adapterRequest(AdapterCommand::PadInfo));
            m_lastId = id;
        }
        break;
    case AdapterCommand::PadInfo:
    case AdapterCommand::Mode:
        if (const auto info = decodePadInfo(frame))
            view.showPadInfo(*info);
        break;
    case AdapterCommand::Motors:
        if (const auto motors = decodeMotors(frame)) {
            if (m_stopWritten && *motors == MotorState{})
                m_stopConfirmed = true;
            view.showMotors(*motors);
        }
        break;
    case AdapterCommand::Counters:
        if (const auto counters = decodeCounters(frame))
            view.showCounters(*counters);
        break;
    case AdapterCommand::CountersReset:
        // Its payload is the count before the reset; what holds now is zero.
        if (decodeCounters(frame))
            view.showCounters(BusCounters{});
        break;
    case AdapterCommand::Hello:
    case AdapterCommand::BusClock:
        break;
    }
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
    if (!(signature.capabilities & kCanFullPoll))
        return;
    m_signature = signature;
    m_extended = true;
    m_frames.clear();
    m_waiting.clear();
    m_lastId.reset();
    // The adapter may have been reset with the port, and a motor may still run from a run
    // that was killed: both start from a known state.
    if (signature.capabilities & kCanMotors)
        queue(motorsRequest({}));
    if (signature.capabilities & kCanMode)
        queue(modeRequest(m_mode, m_pressure));
    if (signature.capabilities & kCanCounters) {
        queue(adapterRequest(AdapterCommand::Counters));
        m_countersAskedMs = nowMs;
    }
    view.adapterFound(signature);
}

void AdapterSession::requestMode(PadMode mode, bool pressure)
{
    m_mode = mode;
    m_pressure = pressure;
    if (m_extended && m_signature->capabilities & kCanMode)
        queue(modeRequest(mode, pressure));
}

void AdapterSession::requestMotors(MotorState motors)
{
    if (!m_extended || !(m_signature->capabilities & kCanMotors))
        return;
    // A dragged slider asks many times between two polls; only its latest value matters.
    const auto command = static_cast<char>(AdapterCommand::Motors);
    m_waiting.removeIf([command](const QByteArray& r) { return r.at(0) == command; });
    m_stopWritten = false;
    queue(motorsRequest(motors));
}

void AdapterSession::requestCountersReset()
{
    if (m_extended && m_signature->capabilities & kCanCounters)
        queue(adapterRequest(AdapterCommand::CountersReset));
}

bool AdapterSession::stopMotors(ByteChannel& link)
{
    if (!m_extended || !(m_signature->capabilities & kCanMotors))
        return false;
    const auto command = static_cast<char>(AdapterCommand::Motors);
    m_waiting.removeIf([command](const QByteArray& r) { return r.at(0) == command; });
    m_stopWritten = true;
    m_stopConfirmed = false;
    link.write(motorsRequest({}));
    return true;
}

void AdapterSession::queue(const QByteArray& request)
{
    m_waiting.append(request);
}

void AdapterSession::writeWaiting(ByteChannel& link)
{
    if (m_waiting.isEmpty())
        return;
    QByteArray bytes;
    for (const QByteArray& request : std::as_const(m_waiting))
        bytes.append(request);
    m_waiting.clear();
    link.write(bytes);
}
