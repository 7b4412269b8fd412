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
    // Sent, unanswered and still within its interval when a signal ended the run: neither
    // answered nor known to be lost. 0 or 1.
    qint64 awaited = 0;
    bool portLost = false;        // the device went away, or the line failed
    SeriesHistogram answerUs; // from each answered poll's write to its answer's last byte
};

// The lines of the summary on standard error, each starting with the program's name.
QByteArray summaryText(const PollTally& tally);

// 0 when every poll was answered and the port stayed, otherwise 1.
int exitCodeFor(const PollTally& tally);
