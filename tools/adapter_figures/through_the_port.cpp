// SPDX-License-Identifier: MIT
#include "through_the_port.h"

#include "monotonic_clock.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace
{

// utime + stime of a process, in clock ticks.
long long processTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which may hold spaces, start behind its closing parenthesis.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return fields[11].toLongLong() + fields[12].toLongLong();
}

bool readAnswer(int fd, int timeoutMs)
{
    int have = 0;
    const qint64 deadline = monotonicUs() + qint64(timeoutMs) * 1000;
    while (have < 8 && monotonicUs() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5) <= 0)
            continue;
        char buffer[64];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            have += int(n);
    }
    return have == 8;
}

} // namespace

void throughThePort(const QString& program, const QString& firmware, int polls)
{
    QTemporaryDir dir;
    QProcess adapter;
    adapter.start(program,
                  {QStringLiteral("--folder"), dir.path(), QStringLiteral("--firmware"), firmware});
    if (!adapter.waitForStarted() || !adapter.waitForReadyRead(5000)) {
        std::fprintf(stderr, "%s did not start\n", qPrintable(program));
        return;
    }
    const QByteArray port = adapter.readLine().trimmed();
    const int fd = ::open(port.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        std::fprintf(stderr, "cannot open %s\n", port.constData());
        return;
    }
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    QThread::msleep(100); // past the firmware's start-up

    std::vector<double> times;
    for (int i = 0; i < polls; ++i) {
        const qint64 sent = monotonicUs();
        if (::write(fd, "1", 1) != 1 || !readAnswer(fd, 1000))
            break;
        times.push_back(double(monotonicUs() - sent) / 1000);
        QThread::usleep(15000 + 311 * (i % 17)); // not in step with the pacing's own rhythm
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        std::printf("| Through the port, real time: poll written to 8th byte read (%zu polls) | "
                    "%.2f ms | %.2f ms |\n",
                    times.size(), times[times.size() / 2], times.back());
    }

    const long hz = ::sysconf(_SC_CLK_TCK);
    const long long before = processTicks(adapter.processId());
    QThread::sleep(3);
    const long long after = processTicks(adapter.processId());
    if (before >= 0 && after >= 0)
        std::printf("| The program idle with a client holding its port, host CPU | %.1f %% | |\n",
                    100.0 * double(after - before) / double(hz) / 3);
    ::close(fd);
    adapter.terminate();
    adapter.waitForFinished();
}
