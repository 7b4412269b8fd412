// SPDX-License-Identifier: MIT
// The serial floor: the least a poll at rest must cost a tool with a line: the floor's indicator,
// plus the poll byte written at each tick and the 8-byte answer read as the line brings it.
#include "flashing_indicator.h"
#include "raw_line.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace
{
constexpr char kPoll = 0x31;
constexpr int kAnswerBytes = 8;
} // namespace

int runSerialFloor(int argc, char** argv, int intervalMs, const char* port)
{
    QApplication app(argc, argv);
    const int fd = openRawLine(port);
    if (fd < 0) {
        std::fprintf(stderr, "psxpad-bench-floor: cannot open %s\n", port);
        return 1;
    }
    IndicatorWindow window;
    int pending = 0; // bytes of the answer not yet arrived
    QSocketNotifier answer(fd, QSocketNotifier::Read);
    QObject::connect(&answer, &QSocketNotifier::activated, &window, [&] {
        char bytes[64];
        ssize_t n = 0;
        while ((n = ::read(fd, bytes, sizeof bytes)) > 0) {
            pending -= int(n);
            if (pending <= 0) {
                pending = 0;
                window.flash(false);
            }
        }
        if (n == 0 || (errno != EAGAIN && errno != EINTR))
            QCoreApplication::exit(1);
    });
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, &window, [&] {
        if (::write(fd, &kPoll, 1) == 1)
            pending = kAnswerBytes;
        window.flash(true);
    });
    tick.start(intervalMs);
    window.show();
    const int code = app.exec();
    ::close(fd);
    return code;
}
