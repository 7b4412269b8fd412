// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_protocol.h"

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
    bool activeHigh = false; // the adapter inverts: a pressed button is a 1 bit
    bool sticks = false;     // the sticks' statistics at the end
    QString logPath;         // --log: every byte on the line recorded there; empty for none
    // These need psxpad's own adapter.
    bool info = false;
    bool pressure = false;
    bool fields = false;   // each answer as its kind reads it
    int slot = 0;          // --slot N: a multitap's slot 1 to 4 alone; 0: none asked
    bool allSlots = false; // --slots: all four, each poll
    // The slots are numbered from 1 on the command line, as a multitap's sockets A to D.
    static constexpr int kSlotMin = 1;
    static constexpr int kSlotMax = 4;
    bool sweep = false;
    QString capturePath; // --capture: the bus's exchanges as FILE and FILE.txt; empty for none
    std::optional<MotorState> motors;
    bool test = false;  // the guided test
    QString reportPath; // --report: where the test's record and report go
    // --kind: the pad-kind table's key of a kind that answers as another does (a guitar as a
    // DualShock, a dance mat as a digital pad); empty for the kind the pad's answers give
    QString kindKey;

    // A run of polls that needs the extended commands.
    bool extendedRun() const
    {
        return pressure || fields || motors.has_value() || slot || allSlots;
    }
};

struct CliOptionsOrError {
    std::optional<CliOptions> options; // set when every argument made sense
    QString error;                     // otherwise why not, naming the argument
};

// Reads the arguments that follow the program's name. Opens nothing.
CliOptionsOrError parseCliOptions(const QStringList& args);

// "small=on,large=200", either part alone, in any order.
std::optional<MotorState> parseMotors(const QString& value);

// "Usage: psxpad-cli [options] PORT", one line.
QString cliUsage();
// The usage, what the program does, every option and the exit codes.
QString cliHelpText();
