// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for. The program has no options of its own beyond help and
// version; the window toolkit's own options (-platform, -display, -style, ...) pass through to
// it untouched.
struct CommandLine {
    enum class Action { Run, Help, Version, Refuse };
    Action action = Action::Run;
    // Why the command line was refused, naming the argument as it was given.
    QString refusal;
    // -platform or -display was given: the toolkit is told where to draw, whatever the
    // environment says.
    bool displayGiven = false;
};

// arguments as main() receives them, the program's own name first.
CommandLine readCommandLine(const QStringList& arguments);

QString usageText();
QString versionText();
