// SPDX-License-Identifier: MIT
#pragma once

#include "series_summary.h"

#include <QByteArray>
#include <QtGlobal>

// What became of the polls of one run.
struct PollTally {
    qint64 sent = 0;       // written to the line
    qint64 answered = 0;   // answered before the next poll
    qint64 unanswered = 0; // their interval passed without an answer
    qint64 notSent = 0;    // due while the port was gone
    qint64 stalled = 0;    // due while the previous poll was still being written
    qint64 busy = 0;       // due while a version-1 adapter still owed the answers before
    // Sent, unanswered and still within its interval when a signal ended the run: neither
    // answered nor known to be lost. 0 or 1.
    qint64 awaited = 0;
    // Answered, but the bus says the exchange went wrong (no ACK, wrong 0x5A): not the pad's
    // whole answer.
    qint64 damaged = 0;
    // Answered by a pad that has no pressures, in a run that asked for them.
    qint64 withoutPressure = 0;
    bool portLost = false;    // the device went away, or the line failed
    SeriesHistogram answerUs; // from each answered poll's write to its answer's last byte
};

// The lines of the summary on standard error, each starting with the program's name.
QByteArray summaryText(const PollTally& tally);

// 0 when every poll was answered whole, as asked, and the port stayed; otherwise 1.
int exitCodeFor(const PollTally& tally);
