// SPDX-License-Identifier: MIT
#include "poll_tally.h"

#include "counted.h"
#include "series_summary.h"

namespace
{

QByteArray ms(qint64 us)
{
    return QByteArray::number(double(us) / 1000.0, 'f', 3) + " ms";
}

} // namespace

QByteArray summaryText(const PollTally& tally)
{
    const QByteArray name = "psxpad-cli: ";
    QByteArray text = name + counted(tally.sent, "poll", "polls") + " sent, " +
                      counted(tally.answered, "answer", "answers") + ", " +
                      QByteArray::number(tally.unanswered) + " unanswered\n";
    if (tally.notSent > 0)
        text += name + counted(tally.notSent, "poll", "polls") + " not sent: the port was gone\n";
    if (tally.stalled > 0)
        text += name + counted(tally.stalled, "poll", "polls") + " not sent: the line is stalled\n";
    if (tally.busy > 0)
        text += name + counted(tally.busy, "poll", "polls") +
                " not sent: the adapter still owed an answer\n";
    if (tally.damaged > 0)
        text += name + counted(tally.damaged, "answer", "answers") +
                " damaged on the bus, each marked on its line\n";
    if (tally.withoutPressure > 0)
        text += name + counted(tally.withoutPressure, "answer", "answers") +
                " without pressures: the pad has none\n";
    if (tally.awaited > 0)
        text += name + "the last poll was still awaiting its answer when the run was stopped\n";
    if (tally.answerUs.empty())
        return text + name + "answer time: no answers\n";
    const SeriesSummary t = summarizeSeries(tally.answerUs);
    return text + name + "answer time: median " + ms(t.median) + ", p99 " + ms(t.p99) + ", max " +
           ms(t.max) + '\n';
}

int exitCodeFor(const PollTally& tally)
{
    const bool whole = tally.unanswered == 0 && tally.damaged == 0 && tally.withoutPressure == 0;
    // A poll held back while a version-1 adapter still answered the batch before is no fault
    // of its own: the answers that went missing meanwhile are counted as such.
    return whole && tally.notSent == 0 && tally.stalled == 0 && !tally.portLost ? 0 : 1;
}
