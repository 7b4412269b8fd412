// SPDX-License-Identifier: MIT
#include "Unit1.h"
#include "command_line.h"
#include "line_log.h"
#include "platform_session.h"
#include "start_up.h"

#include <QApplication>
#include <cstdio>
#include <memory>

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = readCommandLine(arguments);
    if (line.action != CommandLine::Action::Run)
        attachToParentConsole();
    switch (line.action) {
    case CommandLine::Action::Help:
        std::fputs(qPrintable(usageText()), stdout);
        return 0;
    case CommandLine::Action::Version:
        std::fputs(qPrintable(versionText()), stdout);
        return 0;
    case CommandLine::Action::Refuse:
        std::fprintf(stderr, "psxpad: %s\n%s", qPrintable(line.refusal), qPrintable(usageText()));
        return 2;
    case CommandLine::Action::Run:
        break;
    }
    LineLog log;
    if (!line.logPath.isEmpty() && !log.open(line.logPath)) {
        std::fprintf(stderr, "psxpad: cannot write the line log %s: %s\n", qPrintable(line.logPath),
                     qPrintable(log.error()));
        return 1;
    }
    if (!windowsCanBeShown(line.displayGiven))
        return 1;
    const std::shared_ptr<void> running = markRunning();
    auto guard = std::make_unique<ApplicationStart>();
    QApplication app(argc, argv);
    guard.reset();
    return runStartUp(app, [&](TForm1& form) {
        if (!line.logPath.isEmpty())
            form.ComPort1.setTap(&log);
    });
}
