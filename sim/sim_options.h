#pragma once

#include <QByteArray>
#include <QList>

// An analogue pad at rest: released buttons read as 1 bits, sticks centred.
inline QByteArray defaultReport()
{
    return QByteArray("\x73\x5a\xff\xff\x80\x80\x80\x80", 8);
}

struct SimOptions {
    QByteArray report = defaultReport();
    // Each answer (stray bytes included) is written in chunks of these sizes; what is left goes
    // out as one last chunk. Empty: one write per answer.
    QList<int> splitSizes;
    int gapMs = 0;         // pause between two chunks of one answer
    int strayCount = 0;    // extra bytes written before each answer
    char strayByte = 0;    // the value of those bytes
    bool silent = false;   // polls are received and counted but never answered
    bool flood = false;    // bytes go out continuously instead of answers
    int hangupAfter = 0;   // close the whole pair after this many polls; 0: never
    int reannounceMs = -1; // after a hang-up, open a new pair this much later; < 0: never
};
