// SPDX-License-Identifier: MIT
#include "bench_device.h"

#include "bench_clock.h"
#include "child_process.h"
#include "varied_report.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace
{
constexpr int kMaxRecorded = 4096;
constexpr int kAckTimeoutMs = 5000;
constexpr char kPollByte = 0x31;

enum class Mode : int { Answer, FloodRate, FloodFull };
enum class Sequence : int { Fixed, Varied, Flipping };
} // namespace

struct DeviceShared {
    // Set by the benchmark before it sends a command; the pipe orders them before the device
    // reads them.
    Mode mode = Mode::Answer;
    Sequence sequence = Sequence::Fixed;
    int varyEvery = 1;
    unsigned char report[8] = {};
    double bytesPerSecond = 0;
    int blockUs = 0;

    // Set by the device once, before its first acknowledgement.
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
// The device's side of the work, in its own process.
class DeviceLoop
{
public:
    DeviceLoop(DeviceShared& shared, int commandFd, int ackFd)
        : m_shared(shared), m_commandFd(commandFd), m_ackFd(ackFd)
    {
        // 256 reports in a row, so that a reader that decodes every 8 bytes sees changes.
        for (int k = 0; k < 256; ++k)
            m_stream += variedReport(k);
    }

    int run()
    {
        if (!openPty())
            return 1;
        acknowledge();
        for (;;) {
            pollfd fds[2] = {{m_master, POLLIN, 0}, {m_commandFd, POLLIN, 0}};
            if (m_mode == Mode::FloodFull)
                fds[0].events |= POLLOUT;
            timespec timeout{};
            timespec* wait = nullptr;
            if (m_mode == Mode::FloodRate) {
                const qint64 left = std::max<qint64>(nextByteDueUs() - monotonicUs(), 0);
                timeout = {time_t(left / 1000000), long(left % 1000000) * 1000};
                wait = &timeout;
            }
            if (::ppoll(fds, 2, wait, nullptr) < 0 && errno != EINTR)
                return 1;
            if (fds[0].revents & POLLIN)
                readPolls();
            if (m_mode == Mode::FloodRate)
                floodOnTime();
            else if (m_mode == Mode::FloodFull && (fds[0].revents & POLLOUT))
                writeStream(4096);
            if (fds[1].revents & (POLLIN | POLLHUP)) {
                char code = 0;
                if (::read(m_commandFd, &code, 1) != 1 || code == 'q')
                    return 0;
                apply(code);
                acknowledge();
            }
        }
    }

private:
    bool openPty()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return false;
        if (::ptsname_r(m_master, m_shared.path, sizeof m_shared.path) != 0)
            return false;
        // Held open here as well, so that the master sees no hang-up while the tool has the
        // port closed.
        m_slave = ::open(m_shared.path, O_RDWR | O_NOCTTY);
        if (m_slave < 0)
            return false;
        // Raw at once: with the default echo every answer would come back to the device.
        termios t{};
        ::tcgetattr(m_slave, &t);
        ::cfmakeraw(&t);
        return ::tcsetattr(m_slave, TCSANOW, &t) == 0;
    }

    void acknowledge()
    {
        const char ok = 'k';
        [[maybe_unused]] const auto n = ::write(m_ackFd, &ok, 1);
    }

    void apply(char code)
    {
        if (code == 'r') {
            m_shared.recorded.store(0, std::memory_order_release);
            m_recording = true;
            return;
        }
        m_mode = m_shared.mode;
        m_sequence = m_shared.sequence;
        m_varyEvery = m_shared.varyEvery;
        m_answersInMode = 0;
        m_report = QByteArray(reinterpret_cast<const char*>(m_shared.report), 8);
        m_floodStartUs = monotonicUs();
        m_floodSent = 0;
        m_bytesPerSecond = m_shared.bytesPerSecond;
        m_blockUs = m_shared.blockUs;
    }

    void readPolls()
    {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0)
                return;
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
        if (m_recording) {
            const int at = m_shared.recorded.load(std::memory_order_relaxed);
            if (at < kMaxRecorded) {
                m_shared.pollUs[at] = now;
                m_shared.recorded.store(at + 1, std::memory_order_release);
            }
        }
        if (m_mode != Mode::Answer)
            return;
        const QByteArray answer = nextAnswer();
        ++m_answersInMode;
        m_shared.lastAnswerUs.store(monotonicUs(), std::memory_order_relaxed);
        m_shared.answers.fetch_add(1, std::memory_order_release);
        [[maybe_unused]] const auto n = ::write(m_master, answer.constData(), 8);
    }

    QByteArray nextAnswer() const
    {
        switch (m_sequence) {
        case Sequence::Varied:
            return variedReport(int(m_answersInMode / m_varyEvery));
        case Sequence::Flipping:
            return flippingReport(int(m_answersInMode));
        case Sequence::Fixed:
            break;
        }
        return m_report;
    }

    qint64 nextByteDueUs() const
    {
        const qint64 byteUs =
            m_floodStartUs + qint64(std::ceil(double(m_floodSent + 1) * 1e6 / m_bytesPerSecond));
        if (m_blockUs <= 0)
            return byteUs;
        // The block boundary at or after the byte's time.
        const qint64 blocks = (byteUs - m_floodStartUs + m_blockUs - 1) / m_blockUs;
        return m_floodStartUs + blocks * m_blockUs;
    }

    void floodOnTime()
    {
        qint64 elapsed = monotonicUs() - m_floodStartUs;
        if (m_blockUs > 0)
            elapsed -= elapsed % m_blockUs;
        const auto due = qint64(double(elapsed) * m_bytesPerSecond / 1e6);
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
            const ssize_t n = ::write(m_master, m_stream.constData() + m_streamAt, size_t(chunk));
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
    int m_ackFd;
    int m_master = -1;
    int m_slave = -1;
    Mode m_mode = Mode::Answer;
    Sequence m_sequence = Sequence::Fixed;
    int m_varyEvery = 1;
    qint64 m_answersInMode = 0;
    QByteArray m_report = variedReport(0);
    QByteArray m_stream;
    qsizetype m_streamAt = 0;
    double m_bytesPerSecond = 0;
    int m_blockUs = 0;
    qint64 m_floodStartUs = 0;
    qint64 m_floodSent = 0;
    bool m_recording = false;
};
} // namespace

BenchDevice::BenchDevice() = default;

BenchDevice::~BenchDevice()
{
    stop();
}

bool BenchDevice::start()
{
    m_shared = mapShared<DeviceShared>();
    if (!m_shared) {
        m_error =
            QStringLiteral("no shared memory: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    DeviceShared* shared = m_shared;
    PipedChild child;
    if (!forkPipedChild(child, [shared](int commandFd, int ackFd) {
            return DeviceLoop(*shared, commandFd, ackFd).run();
        })) {
        m_error = QStringLiteral("no pipe");
        return false;
    }
    m_pid = child.pid;
    m_commandFd = child.toChild;
    m_ackFd = child.fromChild;
    if (m_pid < 0 || !waitReadable(m_ackFd, kAckTimeoutMs)) {
        m_error = QStringLiteral("the device process did not start");
        return false;
    }
    char ok = 0;
    if (::read(m_ackFd, &ok, 1) != 1) {
        m_error = QStringLiteral("the device process could not open a pseudo-terminal");
        return false;
    }
    m_path = QString::fromLocal8Bit(m_shared->path);
    return true;
}

void BenchDevice::stop()
{
    if (m_pid > 0) {
        const char quit = 'q';
        [[maybe_unused]] const auto n = ::write(m_commandFd, &quit, 1);
        endChild(m_pid);
        m_pid = -1;
    }
    for (int* fd : {&m_commandFd, &m_ackFd}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    unmapShared(m_shared);
}

bool BenchDevice::command(char code)
{
    if (m_pid <= 0 || ::write(m_commandFd, &code, 1) != 1 || !waitReadable(m_ackFd, kAckTimeoutMs))
        return false;
    char ok = 0;
    return ::read(m_ackFd, &ok, 1) == 1;
}

bool BenchDevice::answerWith(const QByteArray& report)
{
    if (!m_shared || report.size() != 8)
        return false;
    m_shared->mode = Mode::Answer;
    m_shared->sequence = Sequence::Fixed;
    std::memcpy(m_shared->report, report.constData(), 8);
    return command('m');
}

bool BenchDevice::answerVaried(int every)
{
    if (!m_shared || every < 1)
        return false;
    m_shared->mode = Mode::Answer;
    m_shared->sequence = Sequence::Varied;
    m_shared->varyEvery = every;
    return command('m');
}

bool BenchDevice::answerFlipping()
{
    if (!m_shared)
        return false;
    m_shared->mode = Mode::Answer;
    m_shared->sequence = Sequence::Flipping;
    return command('m');
}

bool BenchDevice::floodAt(double bytesPerSecond, int blockUs)
{
    if (!m_shared || !(bytesPerSecond > 0) || blockUs < 0)
        return false;
    m_shared->mode = Mode::FloodRate;
    m_shared->bytesPerSecond = bytesPerSecond;
    m_shared->blockUs = blockUs;
    return command('m');
}

bool BenchDevice::floodFull()
{
    if (!m_shared)
        return false;
    m_shared->mode = Mode::FloodFull;
    return command('m');
}

bool BenchDevice::recordPolls()
{
    if (!m_shared)
        return false;
    return command('r');
}

qint64 BenchDevice::polls() const
{
    return m_shared ? m_shared->polls.load(std::memory_order_relaxed) : 0;
}

qint64 BenchDevice::answersWritten() const
{
    return m_shared ? m_shared->answers.load(std::memory_order_acquire) : 0;
}

qint64 BenchDevice::lastAnswerUs() const
{
    return m_shared ? m_shared->lastAnswerUs.load(std::memory_order_relaxed) : 0;
}

qint64 BenchDevice::floodBytes() const
{
    return m_shared ? m_shared->floodBytes.load(std::memory_order_relaxed) : 0;
}

std::vector<qint64> BenchDevice::recordedPolls() const
{
    if (!m_shared)
        return {};
    const int n = m_shared->recorded.load(std::memory_order_acquire);
    return std::vector<qint64>(m_shared->pollUs, m_shared->pollUs + n);
}
