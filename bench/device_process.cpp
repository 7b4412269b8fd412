// SPDX-License-Identifier: MIT
#include "device_process.h"

#include "answer_sequences.h"
#include "cpu_time.h"
#include "pty_pair.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <poll.h>
#include <unistd.h>

namespace
{
constexpr int kMaxRecorded = 4096;
constexpr char kPollByte = 0x31;
} // namespace

struct DeviceShared {
    // Written by the benchmark before it sends a command; the pipe orders it before the device
    // reads it.
    DeviceMode mode;
    // Written by the device once, before its first reply.
    char path[128] = {};
    std::atomic<qint64> polls{0};
    std::atomic<qint64> answers{0};
    std::atomic<qint64> lastAnswerUs{0};
    std::atomic<qint64> floodBytes{0};
    std::atomic<int> recorded{0};
    qint64 pollUs[kMaxRecorded] = {};
};

namespace
{
class DeviceLoop
{
public:
    DeviceLoop(DeviceShared& shared, int commandFd, int replyFd)
        : m_shared(shared), m_commandFd(commandFd), m_replyFd(replyFd)
    {
        // 256 reports in a row, so that a reader that decodes every 8 bytes sees changes.
        for (int k = 0; k < 256; ++k)
            m_stream += variedReport(k);
    }

    int run()
    {
        if (!m_pair.open())
            return 1;
        std::strncpy(m_shared.path, qPrintable(m_pair.devicePath()), sizeof m_shared.path - 1);
        reply();
        for (;;) {
            const DeviceMode::Kind kind = m_mode.kind;
            pollfd fds[2] = {{m_pair.masterFd(), POLLIN, 0}, {m_commandFd, POLLIN, 0}};
            if (kind == DeviceMode::FloodFull)
                fds[0].events |= POLLOUT;
            timespec timeout{};
            if (kind == DeviceMode::FloodAtRate) {
                const qint64 left = std::max<qint64>(nextByteDueUs() - monotonicUs(), 0);
                timeout = {time_t(left / 1000000), long(left % 1000000) * 1000};
            }
            if (::ppoll(fds, 2, kind == DeviceMode::FloodAtRate ? &timeout : nullptr, nullptr) <
                    0 &&
                errno != EINTR)
                return 1;
            if (fds[0].revents & POLLIN)
                readPolls();
            if (kind == DeviceMode::FloodAtRate)
                floodOnTime();
            else if (kind == DeviceMode::FloodFull && (fds[0].revents & POLLOUT))
                writeStream(4096);
            if (fds[1].revents & (POLLIN | POLLHUP)) {
                char code = 0;
                if (::read(m_commandFd, &code, 1) != 1)
                    return 0;
                apply(code);
                reply();
            }
        }
    }

private:
    void reply() { [[maybe_unused]] const auto n = ::write(m_replyFd, "k", 1); }

    void apply(char code)
    {
        if (code == 'r') {
            m_shared.recorded.store(0, std::memory_order_release);
            m_recording = true;
            return;
        }
        m_mode = m_shared.mode;
        m_answersInMode = 0;
        m_floodStartUs = monotonicUs();
        m_floodSent = 0;
    }

    void readPolls()
    {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(m_pair.masterFd(), buffer, sizeof buffer)) > 0) {
            for (ssize_t i = 0; i < n; ++i) {
                if (buffer[i] == kPollByte)
                    onPoll();
            }
        }
    }

    void onPoll()
    {
        const qint64 now = monotonicUs();
        m_shared.polls.fetch_add(1, std::memory_order_relaxed);
        const int at = m_shared.recorded.load(std::memory_order_relaxed);
        if (m_recording && at < kMaxRecorded) {
            m_shared.pollUs[at] = now;
            m_shared.recorded.store(at + 1, std::memory_order_release);
        }
        QByteArray answer;
        switch (m_mode.kind) {
        case DeviceMode::Answer:
            answer = QByteArray(m_mode.report, 8);
            break;
        case DeviceMode::Varied:
            answer = variedReport(int(m_answersInMode / m_mode.every));
            break;
        case DeviceMode::Flipping:
            answer = flippingReport(int(m_answersInMode));
            break;
        default:
            return;
        }
        ++m_answersInMode;
        // Noted and counted before the write, so that the tool can never see an answer before
        // its time.
        m_shared.lastAnswerUs.store(monotonicUs(), std::memory_order_relaxed);
        m_shared.answers.fetch_add(1, std::memory_order_release);
        [[maybe_unused]] const auto n = ::write(m_pair.masterFd(), answer.constData(), 8);
    }

    qint64 nextByteDueUs() const
    {
        const qint64 byteUs =
            m_floodStartUs +
            qint64(std::ceil(double(m_floodSent + 1) * 1e6 / m_mode.bytesPerSecond));
        if (m_mode.blockUs <= 0)
            return byteUs;
        // The block boundary at or after the byte's time.
        const qint64 blocks = (byteUs - m_floodStartUs + m_mode.blockUs - 1) / m_mode.blockUs;
        return m_floodStartUs + blocks * m_mode.blockUs;
    }

    void floodOnTime()
    {
        qint64 elapsed = monotonicUs() - m_floodStartUs;
        if (m_mode.blockUs > 0)
            elapsed -= elapsed % m_mode.blockUs;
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
            const qsizetype chunk = std::min<qint64>(count, m_stream.size() - m_streamAt);
            const ssize_t n =
                ::write(m_pair.masterFd(), m_stream.constData() + m_streamAt, size_t(chunk));
            if (n <= 0)
                return;
            m_streamAt = (m_streamAt + n) % m_stream.size();
            m_floodSent += n;
            count -= n;
            m_shared.floodBytes.fetch_add(n, std::memory_order_relaxed);
        }
    }

    DeviceShared& m_shared;
    int m_commandFd;
    int m_replyFd;
    PtyPair m_pair;
    DeviceMode m_mode = DeviceMode::answering(restReport());
    qint64 m_answersInMode = 0;
    QByteArray m_stream;
    qsizetype m_streamAt = 0;
    qint64 m_floodStartUs = 0;
    qint64 m_floodSent = 0;
    bool m_recording = false;
};
} // namespace

DeviceMode DeviceMode::answering(const QByteArray& report)
{
    DeviceMode mode;
    std::memcpy(mode.report, report.constData(), size_t(std::min<qsizetype>(report.size(), 8)));
    return mode;
}

DeviceProcess::~DeviceProcess()
{
    m_child.end();
    unmapShared(m_shared);
}

bool DeviceProcess::start()
{
    m_shared = mapShared<DeviceShared>();
    DeviceShared* shared = m_shared;
    if (!shared || !m_child.fork([shared](int commandFd, int replyFd) {
            return DeviceLoop(*shared, commandFd, replyFd).run();
        })) {
        m_error = QStringLiteral("the device process could not be started");
        return false;
    }
    if (!m_child.awaitReply(5000)) {
        m_error = QStringLiteral("the device process could not open a pseudo-terminal");
        return false;
    }
    m_path = QString::fromLocal8Bit(m_shared->path);
    return true;
}

bool DeviceProcess::setMode(const DeviceMode& mode)
{
    if (!m_shared)
        return false;
    m_shared->mode = mode;
    return m_child.request('m');
}

bool DeviceProcess::recordPolls()
{
    return m_shared && m_child.request('r');
}

qint64 DeviceProcess::polls() const
{
    return m_shared ? m_shared->polls.load(std::memory_order_relaxed) : 0;
}

qint64 DeviceProcess::answersWritten() const
{
    return m_shared ? m_shared->answers.load(std::memory_order_acquire) : 0;
}

qint64 DeviceProcess::lastAnswerUs() const
{
    return m_shared ? m_shared->lastAnswerUs.load(std::memory_order_relaxed) : 0;
}

qint64 DeviceProcess::floodBytes() const
{
    return m_shared ? m_shared->floodBytes.load(std::memory_order_relaxed) : 0;
}

std::vector<qint64> DeviceProcess::recordedPolls() const
{
    if (!m_shared)
        return {};
    const int n = m_shared->recorded.load(std::memory_order_acquire);
    return std::vector<qint64>(m_shared->pollUs, m_shared->pollUs + n);
}
