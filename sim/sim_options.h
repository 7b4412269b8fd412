// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// An analogue pad at rest: released buttons read as 1 bits, sticks centred.
inline QByteArray defaultReport()
{
    return QByteArray("\x73\x5a\xff\xff\x80\x80\x80\x80", 8);
}

// Everything the simulator's command line can say. The controller reads the device's behaviour;
// the program reads the rest.
struct SimOptions {
    QByteArray report = defaultReport();
    // Each answer (stray bytes included) is written in chunks of these sizes; what is left goes
    // out as one last chunk. Empty: one write per answer.
    QList<int> splitSizes;
    int gapMs = 0;          // pause between two chunks of one answer
    int strayCount = 0;     // extra bytes written before each answer
    int strayOnceCount = 0; // extra bytes written once, before the first answer only
    char strayByte = 0;     // the value of those bytes
    bool silent = false;    // polls are received and counted but never answered
    bool flood = false;     // bytes go out continuously instead of answers
    // With flood: bytes a second, as a line of that rate delivers them, and what the
    // pseudo-terminal does not take is lost; 0: as fast as it takes them.
    int floodRate = 0;
    // With floodRate: 0 writes each byte when it is due, as a UART passes them on; else what fell
    // due is written every floodBlockUs, as USB adapters pass bytes on in frames.
    int floodBlockUs = 0;
    QByteArray floodPattern; // what the flood repeats; empty: the bytes 0x00 to 0xff in turn
    int hangupAfter = 0;     // close the whole pair after this many polls; 0: never
    int reannounceMs = -1;   // after a hang-up, open a new pair this much later; < 0: never

    QString name = QStringLiteral("psxpad-sim0"); // the announced port's file name
    QString folder;                               // where to announce; empty: the usual folder
    QString logPath;                              // one line per poll received; empty: no log
    bool help = false;                            // print the help and do nothing else
    bool version = false;                         // print the version and do nothing else
};

struct SimOptionsOrError {
    std::optional<SimOptions> options; // set when every argument made sense
    QString error;                     // otherwise why not, naming the argument
};

// Reads the arguments that follow the program's name. Starts nothing and touches no file.
SimOptionsOrError parseSimOptions(const QStringList& args);

// "Usage: psxpad-sim [options]", one line.
QString simUsage();
// The usage, what the simulator does, every flag and the keys.
QString simHelpText();
