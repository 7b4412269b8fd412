// SPDX-License-Identifier: MIT
#include "device_process.h"

#include "answer_sequences.h"
#include "cpu_time.h"
#include "pty_pair.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <poll.h>
#include <unistd.h>

namespace
{
// Plays the device in a forked child, steered through shared memory and a pair of pipes.
// DeviceProcess::start() maps the memory and forks, and the child stays in run() until its command
// pipe closes or a call fails. setMode() stores the mode and sends one byte; the loop copies the
// mode, restarts its per-mode counters and replies. In between, ppoll() wakes it to read polls and
// answer them or, in a flood, to write the stream by the clock or whenever the terminal has room.
class DeviceLoop
{
public:
    DeviceLoop(DeviceSeen& seen, int commandFd) : m_seen(seen), m_commandFd(commandFd)
    {
        // 256 reports in a row, so that a reader that decodes every 8 bytes sees changes.
        for (int k = 0; k < 256; ++k)
            m_stream += variedReport(k);
    }

    int run(int replyFd)
    {
        if (!m_pair.open())
            return 1;
        // Stored before the first reply goes out, so the path is in place once the parent's
        // awaitReply() succeeds.
        std::strncpy(m_seen.path, qPrintable(m_pair.devicePath()), sizeof m_seen.path - 1);
        // The reply heads the loop: the first one reports the terminal open, each later one that
        // the mode just read is in force.
        for (char code = 0; ::write(replyFd, "k", 1) == 1; code = 0) {
            const bool flood = m_mode.kind == DeviceMode::Flood;
            const bool paced = flood && m_mode.bytesPerSecond > 0;
            // POLLOUT is asked for only in an unpaced flood; an idle terminal is nearly always
            // writable and would keep ppoll() from ever sleeping.
            pollfd fds[2] = {
                {m_pair.masterFd(), short(flood && !paced ? POLLIN | POLLOUT : POLLIN), 0},
                {m_commandFd, POLLIN, 0}};
            do {
                // Clamped at 0 because ppoll() rejects a negative timeout, and that error would
                // end the loop. 1500000 us left becomes 1 s and 500000000 ns.
                const qint64 left = paced ? std::max<qint64>(nextDueUs() - monotonicUs(), 0) : 0;
                const timespec timeout{time_t(left / 1000000), long(left % 1000000) * 1000};
                if (::ppoll(fds, 2, paced ? &timeout : nullptr, nullptr) < 0 && errno != EINTR)
                    return 1;
                if (fds[0].revents & POLLIN)
                    readPolls();
                if (paced)
                    floodOnTime();
                else if (fds[0].revents & POLLOUT)
                    writeStream(4096);
            } while (!(fds[1].revents & (POLLIN | POLLHUP)));
            // When the parent's end of the pipe closes, read() returns 0 and the child leaves
            // normally. The byte's value is not looked at.
            if (::read(m_commandFd, &code, 1) != 1)
                return 0;
            m_mode = m_seen.mode;
            m_seen.recorded.store(0, std::memory_order_release);
            m_answersInMode = 0;
            m_floodStartUs = monotonicUs();
            m_floodSent = 0;
        }
        return 1;
    }

private:
    void readPolls()
    {
        char buffer[4096];
        ssize_t n = 0;
        // Reads until nothing is left, so the descriptor has to be non-blocking, or control would
        // not get back to run().
        while ((n = ::read(m_pair.masterFd(), buffer, sizeof buffer)) > 0)
            for (ssize_t i = 0; i < n; ++i)
                if (buffer[i] == 0x31)
                    onPoll();
    }

    void onPoll()
    {
        const qint64 now = monotonicUs();
        m_seen.polls.fetch_add(1, std::memory_order_relaxed);
        if (const int at = m_seen.recorded.load(std::memory_order_relaxed);
            at < DeviceSeen::kMaxPolls) {
            m_seen.pollUs[at] = now;
            // The time is stored before the count is released, so recordedPolls(), which acquires
            // the count, reads only finished entries. Once the array is full, polls are still
            // counted but not timed.
            m_seen.recorded.store(at + 1, std::memory_order_release);
        }
        if (m_mode.kind == DeviceMode::Flood)
            return;
        // With every = 3, answers 0 to 2 carry varied report 0 and answer 3 carries report 1.
        const QByteArray answer =
            m_mode.kind == DeviceMode::Varied ? variedReport(int(m_answersInMode / m_mode.every))
            : m_mode.kind == DeviceMode::Flipping ? flippingReport(int(m_answersInMode))
                                                  : QByteArray(m_mode.report, 8);
        ++m_answersInMode;
        // Noted and counted before the write, so that the tool can never see an answer before
        // its time.
        m_seen.lastAnswerUs.store(monotonicUs(), std::memory_order_relaxed);
        m_seen.answers.fetch_add(1, std::memory_order_release);
        [[maybe_unused]] const auto n = ::write(m_pair.masterFd(), answer.constData(), 8);
    }

    // When the next byte is due: its own time, or the block boundary at or after it.
    qint64 nextDueUs() const
    {
        const auto byteUs =
            qint64(std::ceil(double(m_floodSent + 1) * 1e6 / m_mode.bytesPerSecond));
        const int block = std::max(m_mode.blockUs, 1);
        // Rounds up to a block boundary: with blockUs 1000, a byte due at 87 us waits until 1000,
        // one due at 2000 stays there. The minimum block of 1 avoids dividing by zero.
        return m_floodStartUs + (byteUs + block - 1) / block * block;
    }

    void floodOnTime()
    {
        qint64 elapsed = monotonicUs() - m_floodStartUs;
        // Only whole blocks count: at 10000 bytes per second and 1000 us blocks, 2500 us elapsed
        // is cut to 2000 and makes 20 bytes due.
        elapsed -= elapsed % std::max(m_mode.blockUs, 1);
        const auto due = qint64(double(elapsed) * m_mode.bytesPerSecond / 1e6);
        if (due <= m_floodSent)
            return;
        writeStream(due - m_floodSent);
        // What the pseudo-terminal did not take is lost, as on a line without flow control.
        m_floodSent = due;
    }

    void writeStream(qint64 count)
    {
        while (count > 0) {
            // A chunk stops at the end of the prepared stream, and the next one starts again from
            // its beginning.
            const qsizetype chunk = std::min<qint64>(count, m_stream.size() - m_streamAt);
            const ssize_t n =
                ::write(m_pair.masterFd(), m_stream.constData() + m_streamAt, size_t(chunk));
            if (n <= 0)
                return;
            // Moves on by what was accepted, so after a partial write the stream resumes at the
            // exact byte, even in mid-report.
            m_streamAt = (m_streamAt + n) % m_stream.size();
            m_floodSent += n;
            count -= n;
            m_seen.floodBytes.fetch_add(n, std::memory_order_relaxed);
        }
    }

    DeviceSeen& m_seen;
    int m_commandFd;
    PtyPair m_pair;
    DeviceMode m_mode = DeviceMode::answering(restReport());
    qint64 m_answersInMode = 0;
    QByteArray m_stream;
    qsizetype m_streamAt = 0;
    qint64 m_floodStartUs = 0;
    qint64 m_floodSent = 0;
};
} // namespace

DeviceMode DeviceMode::answering(const QByteArray& report)
{
    DeviceMode mode;
    // A report shorter than 8 bytes leaves the rest zero; a longer one is cut.
    std::memcpy(mode.report, report.constData(), size_t(std::min<qsizetype>(report.size(), 8)));
    return mode;
}

std::vector<qint64> DeviceSeen::recordedPolls() const
{
    return std::vector<qint64>(pollUs, pollUs + recorded.load(std::memory_order_acquire));
}

DeviceProcess::~DeviceProcess()
{
    m_child.end();
    unmapShared(m_seen);
}

bool DeviceProcess::start()
{
    m_seen = mapShared<DeviceSeen>();
    DeviceSeen* seen = m_seen;
    if (!seen || !m_child.fork([seen](int commandFd, int replyFd) {
            return DeviceLoop(*seen, commandFd).run(replyFd);
        }) ||
        !m_child.awaitReply(5000)) {
        m_error = QStringLiteral("the device process could not open a pseudo-terminal");
        return false;
    }
    return true;
}

bool DeviceProcess::setMode(const DeviceMode& mode)
{
    // The mode has to be in shared memory before the request, since the child copies it as soon as
    // it has read the byte.
    m_seen->mode = mode;
    return m_child.request('m');
}
