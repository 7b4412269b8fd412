// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QtGlobal>

// "1 exchange", "2 exchanges": a count with its noun as English has it.
inline QByteArray counted(qint64 n, const char* one, const char* many)
{
    return QByteArray::number(n) + ' ' + (n == 1 ? one : many);
}
