// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <initializer_list>

// Bytes written as numbers, any value 0-255 including 0.
inline QByteArray byteList(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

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
