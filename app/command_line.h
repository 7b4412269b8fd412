// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for. The program's own options are help, version and the line's
// log; the window toolkit's own options (-platform, -display, -style, ...) pass through to it
// untouched.
struct CommandLine {
    enum class Action { Run, Help, Version, Refuse };
    Action action = Action::Run;
    // Why the command line was refused, naming the argument as it was given.
    QString refusal;
    // -platform or -display was given: the toolkit is told where to draw, whatever the
    // environment says.
    bool displayGiven = false;
    // --log FILE: every byte on the line recorded there; empty for none.
    QString logPath;
};

// arguments as main() receives them, the program's own name first.
CommandLine readCommandLine(const QStringList& arguments);

QString usageText();
QString versionText();
