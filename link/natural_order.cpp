// SPDX-License-Identifier: MIT
#include "natural_order.h"

#include <algorithm>

namespace
{

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The run of digits starting at `at`, without its leading zeros; `at` moves past the run.
QStringView digitRun(const QString& text, qsizetype& at)
{
    while (at < text.size() && text.at(at) == QLatin1Char('0') && at + 1 < text.size() &&
           isDigit(text.at(at + 1)))
        ++at;
    const qsizetype start = at;
    while (at < text.size() && isDigit(text.at(at)))
        ++at;
    return QStringView(text).mid(start, at - start);
}

// <0, 0 or >0. Numbers of any length compare by value: a longer run without leading zeros is
// the larger number, runs of one length compare digit by digit.
int compareNatural(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a.at(i)) && isDigit(b.at(j))) {
            const QStringView x = digitRun(a, i);
            const QStringView y = digitRun(b, j);
            if (x.size() != y.size())
                return x.size() < y.size() ? -1 : 1;
            if (const int order = x.compare(y))
                return order;
            continue;
        }
        const QChar x = a.at(i).toCaseFolded();
        const QChar y = b.at(j).toCaseFolded();
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

} // namespace

bool naturalLess(const QString& a, const QString& b)
{
    const int order = compareNatural(a, b);
    return order != 0 ? order < 0 : a < b;
}

void sortNaturally(QStringList& names)
{
    std::stable_sort(names.begin(), names.end(), naturalLess);
}
