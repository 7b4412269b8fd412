// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// A Value Change Dump of one-bit lines, as read back: each line's changes in time order, in the
// file's own counts, and how many ns a count is.
struct VcdLines {
    struct Change {
        qint64 at = 0;
        int value = 1;
    };
    qint64 unitNs = 1;
    QHash<QString, QList<Change>> lines; // by the $var's name
    QString error;                       // why the file could not be read; empty when it was

    // The line's value at `at`: its last change at or before it, 1 before the first.
    int valueAt(const QString& line, qint64 at) const;
};

VcdLines readVcd(const QByteArray& text);
