// SPDX-License-Identifier: MIT
// psxpad-bench-floor: the floors the tool is measured against, as a bare Qt program of its own,
// with no library of psxpad's or of the benchmark's.
//   psxpad-bench-floor                     the flashing indicator, until ended
//   psxpad-bench-floor serial PORT         the same, polling PORT and reading the answers
//   psxpad-bench-floor first-paint US      a bare window of the connection window's size;
//                                          prints the microseconds from US to its first paint
#include "first_paint_probe.h"
#include "flashing_indicator.h"
#include "window_facts.h"

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <cstring>

namespace
{
constexpr int kIntervalMs = 100;

int runBareFirstPaint(int argc, char** argv, qint64 launchedUs)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(window_facts::kForm1TForm1.width, window_facts::kForm1TForm1.height);
    FirstPaintProbe probe(launchedUs);
    window.installEventFilter(&probe);
    window.show();
    return app.exec();
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc == 1)
        return runFloorWindow(argc, argv, kIntervalMs);
    if (argc == 3 && std::strcmp(argv[1], "serial") == 0)
        return runSerialFloor(argc, argv, kIntervalMs, argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "first-paint") == 0)
        return runBareFirstPaint(argc, argv, std::atoll(argv[2]));
    return 2;
}
