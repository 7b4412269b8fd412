// SPDX-License-Identifier: MIT
#include "poll_tally.h"

#include <algorithm>

namespace
{

QByteArray ms(qint64 us)
{
    return QByteArray::number(double(us) / 1000.0, 'f', 3) + " ms";
}

QByteArray counted(qint64 n, const char* one, const char* many)
{
    return QByteArray::number(n) + ' ' + (n == 1 ? one : many);
}

} // namespace

AnswerTimes summarizeAnswerTimes(std::vector<qint64> us)
{
    AnswerTimes t;
    if (us.empty())
        return t;
    std::sort(us.begin(), us.end());
    const std::size_t n = us.size();
    t.median = n % 2 ? us[n / 2] : us[n / 2 - 1] + (us[n / 2] - us[n / 2 - 1]) / 2;
    // Nearest rank: the smallest value that at least 99% of the values do not exceed.
    const std::size_t rank = (99 * n + 99) / 100;
    t.p99 = us[std::max<std::size_t>(rank, 1) - 1];
    t.max = us.back();
    return t;
}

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
    if (tally.awaited > 0)
        text += name + "the last poll was still awaiting its answer when the run was stopped\n";
    if (tally.answerUs.empty())
        return text + name + "answer time: no answers\n";
    const AnswerTimes t = summarizeAnswerTimes(tally.answerUs);
    return text + name + "answer time: median " + ms(t.median) + ", p99 " +
           ms(t.p99) + ", max " + ms(t.max) + '\n';
}

int exitCodeFor(const PollTally& tally)
{
    return tally.unanswered == 0 && tally.notSent == 0 && tally.stalled == 0 && !tally.portLost ? 0
                                                                                                : 1;
}
