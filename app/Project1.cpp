// SPDX-License-Identifier: MIT
#include "Unit1.h"
#include "command_line.h"
#include "line_log.h"
#include "platform_session.h"
#include "start_up.h"

#include <QApplication>
#include <memory>

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = readCommandLine(arguments);
    switch (line.action) {
    case CommandLine::Action::Help:
        showCommandLineText(usageText(), false);
        return 0;
    case CommandLine::Action::Version:
        showCommandLineText(versionText(), false);
        return 0;
    case CommandLine::Action::Refuse:
        showCommandLineText(QStringLiteral("psxpad: %1\n%2").arg(line.refusal, usageText()), true);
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
    const int code = runStartUp(app, [&](TForm1& form) {
        if (!line.logPath.isEmpty())
            form.ComPort1.setTap(&log);
    });
    // The line log is written as it goes, so nothing of it waits for the teardown.
    endBeforeToolkitTeardown(code);
    return code;
}
