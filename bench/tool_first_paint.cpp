// SPDX-License-Identifier: MIT
// psxpad-bench-first-paint LAUNCHED_US: the program's own start-up, with its libraries and
// nothing of the benchmark's, ended at the first paint of its connection window.
#include "Unit1.h"
#include "first_paint_probe.h"
#include "start_up.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char* argv[])
{
    if (argc != 2)
        return 2;
    QApplication app(argc, argv);
    FirstPaintProbe probe(std::atoll(argv[1]));
    return runStartUp(app, [&probe](TForm1& form1) { form1.installEventFilter(&probe); });
}
