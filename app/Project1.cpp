// SPDX-License-Identifier: MIT
#include "command_line.h"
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
    if (!windowsCanBeShown(line.displayGiven))
        return 1;
    const std::shared_ptr<void> running = markRunning();
    auto guard = std::make_unique<ApplicationStart>();
    QApplication app(argc, argv);
    guard.reset();
    return runStartUp(app);
}
