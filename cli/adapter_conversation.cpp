// SPDX-License-Identifier: MIT
#include "adapter_conversation.h"

#include "adapter_requests.h"
#include "ecomport.h"
#include "serial_link.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace
{
// A wait longer than this looks at the clock again on waking; nothing here waits that long.
constexpr qint64 kLongestWaitMs = 1000;
// The newest bytes, enough for any poll's answer behind noise.
constexpr qsizetype kRawHeld = 256;
} // namespace

AdapterConversation::AdapterConversation(SerialLink& link, const QElapsedTimer& clock,
                                         QObject* parent)
    : QObject(parent), m_link(link), m_clock(clock)
{
    connect(&m_link, &SerialLink::rxChar, this, &AdapterConversation::take);
    connect(&m_link, &SerialLink::deviceLost, this, &AdapterConversation::deviceLost);
}

void AdapterConversation::portOpened()
{
    m_discovery.portOpened(nowMs());
    m_reader.clear();
}

void AdapterConversation::take(int count)
{
    const QByteArray bytes = m_link.readStr(count);
    if (bytes.isEmpty())
        return;
    m_discovery.received(bytes, nowMs());
    m_reader.append(bytes);
    m_raw.append(bytes);
    if (m_raw.size() > kRawHeld)
        m_raw = m_raw.right(kRawHeld);
}

bool AdapterConversation::write(const QByteArray& bytes)
{
    const bool wasLost = m_link.lost();
    m_reopened = false;
    qint64 written = 0;
    try {
        written = m_link.write(bytes);
    } catch (const EComPort& e) {
        m_failure = e.what();
        m_stopped = true;
        return false;
    }
    m_writtenAtNs = nowNs();
    m_notSent = written <= 0;
    m_stalled = m_notSent && m_link.writeStalled();
    if (wasLost && !m_link.lost()) {
        m_reopened = true;
        portOpened();
    }
    return !m_notSent;
}

void AdapterConversation::sendDueHello()
{
    const QByteArray hello = m_discovery.requestDue(nowMs(), true);
    if (!hello.isEmpty())
        write(hello);
}

void AdapterConversation::stop()
{
    m_stopped = true;
    if (m_loop)
        m_loop->quit();
}

void AdapterConversation::runLoopFor(qint64 ms)
{
    QEventLoop loop;
    m_loop = &loop;
    // Bytes come in through the link's notification, which the loop delivers; the loop ends
    // right after it, to look at them.
    const QMetaObject::Connection arrived =
        connect(&m_link, &SerialLink::rxChar, &loop, &QEventLoop::quit);
    QTimer::singleShot(int(std::clamp<qint64>(ms, 0, kLongestWaitMs)), Qt::PreciseTimer, &loop,
                       &QEventLoop::quit);
    loop.exec();
    disconnect(arrived);
    m_loop = nullptr;
}

AdapterDiscovery::Result AdapterConversation::discover()
{
    waitUntil(std::numeric_limits<qint64>::max(),
              [this] { return m_discovery.result() != AdapterDiscovery::Result::Unknown; });
    return m_discovery.result();
}

void AdapterConversation::waitUntil(qint64 ms, const std::function<bool()>& done)
{
    while (!m_stopped) {
        sendDueHello();
        m_discovery.advance(nowMs());
        if (done && done())
            return;
        const qint64 left = ms - nowMs();
        if (left <= 0)
            return;
        const std::optional<qint64> next = m_discovery.nextEventMs();
        runLoopFor(next ? std::min(left, std::max<qint64>(0, *next - nowMs())) : left);
    }
}

std::optional<AdapterFrame> AdapterConversation::ask(const QByteArray& request,
                                                     AdapterCommand answer, int limitMs)
{
    if (m_stopped || !write(request))
        return std::nullopt;
    const qint64 deadlineNs = m_writtenAtNs + qint64(limitMs) * 1000000;
    bool lookedOnceMore = false;
    for (;;) {
        while (auto frame = m_reader.next()) {
            if (frame->command == static_cast<std::uint8_t>(answer))
                return frame;
        }
        const qint64 leftNs = deadlineNs - nowNs();
        if (m_stopped || (leftNs <= 0 && lookedOnceMore))
            return std::nullopt;
        // A program woken late by a busy machine may find its time-out due together with the
        // bytes that came in time: those are read before the answer is given up.
        lookedOnceMore = leftNs <= 0;
        runLoopFor(std::max<qint64>(0, (leftNs + 999999) / 1000000));
    }
}

QByteArray AdapterConversation::askRaw(const QByteArray& request, int count, int limitMs)
{
    // As the poll does: what came before the request is no part of its answer (a board's boot
    // chatter), and of what comes after, the newest count bytes are the answer (an adapter that
    // echoes the request puts the echo first).
    try {
        m_link.discardWaiting();
    } catch (const EComPort&) {
        // Nothing could be dropped; what is kept is judged by its place at the end all the same.
    }
    m_raw.clear();
    if (m_stopped || !write(request))
        return {};
    // The whole time limit, as the answer carries no end mark: a byte that still comes is
    // newer than the ones before it.
    const qint64 deadlineNs = m_writtenAtNs + qint64(limitMs) * 1000000;
    while (!m_stopped) {
        const qint64 leftNs = deadlineNs - nowNs();
        if (leftNs <= 0)
            break;
        runLoopFor((leftNs + 999999) / 1000000);
    }
    return m_raw.size() >= count ? m_raw.right(count) : QByteArray();
}
