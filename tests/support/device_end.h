// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "monotonic_clock.h"

// The program's end of a simulated port: opened by path like a serial port would be, read with
// bounded waits. While waiting it keeps the event loop turning, so a controller served in the same
// thread gets to answer.
class DeviceEnd
{
public:
    struct Arrival {
        QByteArray bytes;
        qint64 atUs;
    };

    ~DeviceEnd() { close(); }

    bool open(const QString& path)
    {
        m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0)
            return false;
        termios tio{};
        if (::tcgetattr(m_fd, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(m_fd, TCSANOW, &tio);
        }
        return true;
    }
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    int fd() const { return m_fd; }

    bool send(const QByteArray& bytes)
    {
        return ::write(m_fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }

    // Reads until at least `want` bytes came or the time is up; each read is one arrival.
    QList<Arrival> readArrivals(qsizetype want, int timeoutMs)
    {
        QList<Arrival> arrivals;
        qsizetype have = 0;
        QDeadlineTimer deadline(timeoutMs);
        while (have < want && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 5) <= 0 || !(p.revents & POLLIN))
                continue;
            char buffer[4096];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n > 0) {
                arrivals.append({QByteArray(buffer, n), monotonicUs()});
                have += n;
            }
        }
        return arrivals;
    }

    QByteArray readBytes(qsizetype want, int timeoutMs)
    {
        QByteArray all;
        for (const Arrival& arrival : readArrivals(want, timeoutMs))
            all += arrival.bytes;
        return all;
    }

    // True when the device side reports a hang-up within the time.
    bool waitForHangUp(int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 5) > 0 && (p.revents & (POLLHUP | POLLERR)))
                return true;
        }
        return false;
    }

private:
    int m_fd = -1;
};
