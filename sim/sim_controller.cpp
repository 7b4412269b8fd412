// SPDX-License-Identifier: MIT
#include "sim_controller.h"

#include "monotonic_clock.h"
#include "receive_state.h"

#include <algorithm>
#include <cerrno>
#include <sys/ioctl.h>
#include <unistd.h>

namespace
{

// Serves a simulated controller from the event loop. A poll byte read from the master queues an
// answer as chunks, and pump() writes them; it returns on a gap or a full terminal, and the gap
// timer or the write notifier calls it again. Flooding writes a repeated pattern instead, driven
// by write notifications or by a schedule. After a set number of polls the pair drains and closes,
// and a timer may open a new one.
constexpr int kDrainTickMs = 20;
// With 20 ms ticks, a reader that takes nothing holds up the hang-up for about one second.
constexpr int kDrainTicksMax = 50;
// Bytes written reach the device side's input queue a little later, so an empty queue counts
// only when seen on several ticks in a row.
constexpr int kDrainQuietTicks = 3;
// At full speed, what one write notification may write: the pseudo-terminal's buffer is full long
// before, and the loop still reads polls in between.
constexpr qsizetype kFloodWriteMax = 4096;

QByteArray countingBytes()
{
    QByteArray bytes(256, 0);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i);
    return bytes;
}

} // namespace

SimController::SimController(const SimOptions& options, QObject* parent) : QObject(parent)
{
    setOptions(options);
    m_gapTimer.setSingleShot(true);
    m_gapTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_gapTimer, &QTimer::timeout, this, [this] {
        m_gapElapsed = true;
        pump();
    });
    connect(&m_drainTimer, &QTimer::timeout, this, &SimController::onDrainTick);
    m_reopenTimer.setSingleShot(true);
    connect(&m_reopenTimer, &QTimer::timeout, this, [this] {
        if (openPair())
            emit reopened(devicePath());
        else
            emit reopenFailed(m_error);
    });
    connect(&m_watcher, &ClientWatcher::clientChanged, this,
            [this](bool open, qint64) { onClientChanged(open); });
    connect(&m_floodTimer, &WakeTimer::woken, this, &SimController::onFloodDue);
}

SimController::~SimController()
{
    stop();
}

bool SimController::start()
{
    // A reopen still pending from a hang-up would otherwise replace the new pair later.
    m_reopenTimer.stop();
    return openPair();
}

void SimController::stop()
{
    m_reopenTimer.stop();
    closePair();
}

bool SimController::isRunning() const
{
    return m_pair && m_pair->isOpen();
}

QString SimController::devicePath() const
{
    return isRunning() ? m_pair->devicePath() : QString();
}

int SimController::deviceFd() const
{
    return isRunning() ? m_pair->deviceFd() : -1;
}

bool SimController::setReport(const QByteArray& report)
{
    if (report.size() != 8)
        return false;
    m_options.report = report;
    return true;
}

void SimController::setOptions(const SimOptions& options)
{
    m_options = options;
    if (m_options.report.size() != 8)
        m_options.report = defaultReport();
    // Repeated so that a whole write's length follows every place a write can start: a block
    // goes out in one write wherever the pattern wraps inside it, as a frame does.
    const QByteArray pattern =
        m_options.floodPattern.isEmpty() ? countingBytes() : m_options.floodPattern;
    m_floodPeriod = pattern.size();
    m_floodPattern = pattern.repeated((kFloodWriteMax + 2 * pattern.size() - 1) / pattern.size());
    m_floodAt = 0;
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(floodsAtFullSpeed() || !m_queue.empty());
    restartFlood();
}

bool SimController::floodsAtFullSpeed() const
{
    return m_options.flood && m_options.floodRate <= 0;
}

bool SimController::openPair()
{
    closePair();
    auto pair = std::make_unique<PtyPair>();
    // The pair is opened in a local variable, so m_pair never holds one that failed to open.
    if (!pair->open()) {
        m_error = pair->errorString();
        return false;
    }
    m_pair = std::move(pair);
    m_polls = 0;
    m_hangupPending = false;
    m_readNotifier = std::make_unique<QSocketNotifier>(m_pair->masterFd(), QSocketNotifier::Read);
    connect(m_readNotifier.get(), &QSocketNotifier::activated, this, &SimController::onReadable);
    m_writeNotifier = std::make_unique<QSocketNotifier>(m_pair->masterFd(), QSocketNotifier::Write);
    m_writeNotifier->setEnabled(floodsAtFullSpeed());
    connect(m_writeNotifier.get(), &QSocketNotifier::activated, this, &SimController::onWritable);
    m_watcher.watch(m_pair->devicePath(), m_pair->deviceFd());
    m_error.clear();
    restartFlood();
    return true;
}

void SimController::closePair()
{
    m_gapTimer.stop();
    m_drainTimer.stop();
    m_floodTimer.stop();
    m_floodSchedule.reset();
    m_queue.clear();
    m_written = 0;
    // The notifiers and the watcher were given the pair's descriptors, so they go before the pair
    // that closes them.
    m_readNotifier.reset();
    m_writeNotifier.reset();
    m_watcher.stop();
    m_pair.reset();
}

void SimController::onReadable()
{
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(m_pair->masterFd(), buffer, sizeof buffer);
        if (n <= 0) {
            // EIO here only means no program holds the device side besides the pair itself.
            return;
        }
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] == kPollRequest) {
                onPoll();
                // A receiver of one of the signals sent on the way may have stopped the device,
                // and the next read would go through a null m_pair.
                if (!isRunning())
                    return;
            }
        }
    }
}

void SimController::onPoll()
{
    emit pollReceived(monotonicUs());
    // While the hang-up is pending, further polls are still signalled but neither counted nor
    // answered.
    if (m_hangupPending)
        return;
    ++m_polls;
    if (!m_options.silent && !m_options.flood)
        queueAnswer();
    // With hangupAfter at 3, the third poll still gets its answer. If that is written out already,
    // or none was due, draining starts here; otherwise pump() starts it when the queue runs empty.
    if (m_options.hangupAfter > 0 && m_polls >= m_options.hangupAfter) {
        m_hangupPending = true;
        if (m_queue.empty())
            onDrainTick();
    }
}

void SimController::queueAnswer()
{
    int stray = m_options.strayCount;
    // With strayCount 2 and strayOnceCount 5, the first answer has 7 stray bytes before the report
    // and later ones have 2.
    if (!m_strayOnceSent) {
        stray += m_options.strayOnceCount;
        m_strayOnceSent = true;
    }
    const QByteArray payload = QByteArray(stray, m_options.strayByte) + m_options.report;
    qsizetype at = 0;
    bool first = true;
    auto add = [&](qsizetype size) {
        Chunk chunk;
        chunk.bytes = payload.mid(at, size);
        chunk.gapBeforeMs = first ? 0 : m_options.gapMs;
        at += chunk.bytes.size();
        chunk.endsAnswer = at >= payload.size();
        first = false;
        m_queue.push_back(chunk);
    };
    // An 11-byte payload with sizes 1 and 4 becomes chunks of 1, 4 and 6 bytes, the last taking
    // the rest. Sizes beyond the payload are cut short or left unused. Each chunk but the first
    // waits gapMs.
    for (int size : m_options.splitSizes) {
        if (at >= payload.size())
            break;
        add(size);
    }
    if (at < payload.size())
        add(payload.size() - at);
    pump();
}

void SimController::pump()
{
    while (isRunning() && !m_queue.empty()) {
        Chunk& chunk = m_queue.front();
        // The gap applies only before a chunk's first byte, so a chunk resumed after a short write
        // does not wait again. A poll that arrives during the gap leaves the running timer as it
        // is.
        if (m_written == 0 && chunk.gapBeforeMs > 0 && !m_gapElapsed) {
            if (!m_gapTimer.isActive())
                m_gapTimer.start(chunk.gapBeforeMs);
            return;
        }
        // A short write brings the same chunk back here, and the flag keeps answerWriting() to
        // once per answer.
        if (chunk.endsAnswer && !chunk.writing) {
            chunk.writing = true;
            emit answerWriting(monotonicUs());
            // A receiver that stopped the device took the queue with it.
            if (!isRunning())
                return;
        }
        const ssize_t n = ::write(m_pair->masterFd(), chunk.bytes.constData() + m_written,
                                  size_t(chunk.bytes.size() - m_written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Full (or not writable for now): the write notifier calls back.
            m_writeNotifier->setEnabled(true);
            return;
        }
        m_written += n;
        if (m_written < chunk.bytes.size()) {
            m_writeNotifier->setEnabled(true);
            return;
        }
        // Copied first, because pop_front() destroys the chunk that the reference names.
        const bool endsAnswer = chunk.endsAnswer;
        m_queue.pop_front();
        m_written = 0;
        m_gapElapsed = false;
        if (endsAnswer)
            emit answerWritten(monotonicUs());
    }
    if (!isRunning())
        return;
    m_writeNotifier->setEnabled(floodsAtFullSpeed());
    // While the timer runs, a direct call to onDrainTick() would count as an extra tick.
    if (m_hangupPending && m_queue.empty() && !m_drainTimer.isActive())
        onDrainTick();
}

void SimController::onWritable()
{
    // Answers still queued when the options switch to flooding go out before the flood.
    if (floodsAtFullSpeed() && m_queue.empty())
        writeFlood(kFloodWriteMax);
    else
        pump();
}

void SimController::restartFlood()
{
    m_floodTimer.stop();
    m_floodSchedule.reset();
    // A flood without a positive rate needs no schedule, as the write notifier drives it.
    if (!isRunning() || !m_options.flood || m_options.floodRate <= 0)
        return;
    m_floodSchedule.emplace(m_options.floodRate, m_options.floodBlockUs);
    m_floodSchedule->start(monotonicUs());
    m_floodTimer.wakeAt(m_floodSchedule->nextDueUs());
}

void SimController::onFloodDue()
{
    if (!m_floodSchedule || !isRunning())
        return;
    // What the pseudo-terminal does not take is lost, as on a line without flow control.
    if (const qint64 due = m_floodSchedule->takeDue(monotonicUs()); due > 0)
        writeFlood(due);
    m_floodTimer.wakeAt(m_floodSchedule->nextDueUs());
}

void SimController::writeFlood(qint64 count)
{
    // Until the count is written or the pseudo-terminal is full: a full one leaves the
    // descriptor unwritable, so the flood never spins.
    while (count > 0) {
        const qint64 chunk = std::min<qint64>(count, m_floodPattern.size() - m_floodAt);
        const ssize_t n =
            ::write(m_pair->masterFd(), m_floodPattern.constData() + m_floodAt, size_t(chunk));
        if (n <= 0)
            return;
        m_floodAt = (m_floodAt + n) % m_floodPeriod;
        count -= n;
        emit floodWritten(n);
    }
}

void SimController::onDrainTick()
{
    // Closing the controller side discards what the device side has not read yet, so the last
    // answer is given a moment to be taken.
    if (!m_drainTimer.isActive()) {
        // The first call only starts the timer and its counts; the timer's own calls do the
        // checking.
        m_drainTicks = 0;
        m_drainQuiet = 0;
        m_drainTimer.start(kDrainTickMs);
        return;
    }
    int waiting = 0;
    if (::ioctl(m_pair->deviceFd(), FIONREAD, &waiting) != 0)
        waiting = 0;
    // Waiting bytes start the quiet count again: ticks that see 0, 5, 0, 0 and 0 bytes hang up on
    // the fifth.
    m_drainQuiet = waiting > 0 ? 0 : m_drainQuiet + 1;
    if (m_drainQuiet < kDrainQuietTicks && ++m_drainTicks < kDrainTicksMax)
        return;
    hangUpNow();
}

void SimController::hangUpNow()
{
    emit hangingUp();
    closePair();
    emit hungUp();
    // A negative delay leaves the device gone until start() is called.
    if (m_options.reannounceMs >= 0)
        m_reopenTimer.start(m_options.reannounceMs);
}

void SimController::onClientChanged(bool open)
{
    // The unread answers are dropped before the signal goes out, so a receiver already finds them
    // gone.
    if (!open && isRunning())
        m_pair->discardUnread();
    emit clientChanged(open);
}
