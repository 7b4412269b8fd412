#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The raw answer as the monitor window shows it: decimal bytes joined by commas.
inline QString answerText(const QByteArray& report)
{
    QStringList parts;
    for (char c : report)
        parts.append(QString::number(static_cast<quint8>(c)));
    return parts.join(QLatin1Char(','));
}

// A report that differs from every other sequence number's, so a shown answer is known to be
// fresh rather than left over from an earlier phase.
inline QByteArray numberedReport(int sequence)
{
    QByteArray r("\x73\x5a\x00\x00\x80\x80\x00\x42", 8);
    r[2] = char(sequence & 0xff);
    r[3] = char((sequence >> 8) & 0xff);
    r[6] = char((sequence * 7 + 1) & 0xff);
    return r;
}
