// SPDX-License-Identifier: MIT
#include "usb_bridge.h"

#include "pty_pair.h"
#include "raw_line.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdint>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace
{
constexpr long kFrameNs = 1000000;
constexpr std::size_t kHeld = 4096;

void writeAll(int fd, const char* bytes, std::size_t n)
{
    while (n > 0) {
        const ssize_t done = ::write(fd, bytes, n);
        if (done > 0) {
            bytes += done;
            n -= std::size_t(done);
        } else if (done < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        } else {
            pollfd out{fd, POLLOUT, 0};
            ::poll(&out, 1, 10);
        }
    }
}

// The child's whole life: plain system calls only, since the parent may have threads.
[[noreturn]] void relay(int device, int host)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int frames = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    const itimerspec every{{0, kFrameNs}, {0, kFrameNs}};
    ::timerfd_settime(frames, 0, &every, nullptr);
    char held[kHeld];
    std::size_t heldBytes = 0;
    for (;;) {
        pollfd fds[3] = {{device, POLLIN, 0}, {host, POLLIN, 0}, {frames, POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0 && errno != EINTR)
            ::_exit(1);
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(device, held + heldBytes, kHeld - heldBytes);
            if (n > 0)
                heldBytes += std::size_t(n);
        } else if (fds[0].revents & (POLLHUP | POLLERR)) {
            ::_exit(0);
        }
        if (fds[1].revents & POLLIN) {
            char bytes[256];
            const ssize_t n = ::read(host, bytes, sizeof bytes);
            if (n > 0)
                writeAll(device, bytes, std::size_t(n));
        }
        if (fds[2].revents & POLLIN) {
            std::uint64_t expirations = 0;
            if (::read(frames, &expirations, sizeof expirations) > 0 && heldBytes > 0) {
                writeAll(host, held, heldBytes);
                heldBytes = 0;
            }
        }
    }
}
} // namespace

UsbBridge::~UsbBridge()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
}

bool UsbBridge::start(const QString& devicePort)
{
    PtyPair host;
    if (!host.open()) {
        m_error = host.errorString();
        return false;
    }
    const int device = openRawLine(QFile::encodeName(devicePort).constData());
    if (device < 0) {
        m_error = QStringLiteral("cannot open %1").arg(devicePort);
        return false;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(device);
        m_error = QStringLiteral("fork failed");
        return false;
    }
    if (pid == 0)
        relay(device, host.masterFd());
    ::close(device);
    m_pid = pid;
    m_port = host.devicePath();
    // The child keeps both sides of the pair open; here they are let go.
    return true;
}
