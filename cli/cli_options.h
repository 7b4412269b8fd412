// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The poll interval: the window's default and top, and how far down a bench run may go.
inline constexpr int kIntervalDefaultMs = 200;
inline constexpr int kIntervalMaxMs = 500;
inline constexpr int kIntervalBenchMinMs = 10;

// What the command line asks for.
struct CliOptions {
    QString port;
    int intervalMs = kIntervalDefaultMs;
    qint64 count = 0; // polls to send; 0: until a signal ends the run
    bool json = false;
    bool changesOnly = false;
    bool help = false;
    bool version = false;
};

struct CliOptionsOrError {
    std::optional<CliOptions> options; // set when every argument made sense
    QString error;                     // otherwise why not, naming the argument
};

// Reads the arguments that follow the program's name. Opens nothing.
CliOptionsOrError parseCliOptions(const QStringList& args);

// "Usage: psxpad-cli [options] PORT", one line.
QString cliUsage();
// The usage, what the program does, every option and the exit codes.
QString cliHelpText();
