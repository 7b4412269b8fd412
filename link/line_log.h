// SPDX-License-Identifier: MIT
#pragma once

#include "line_tap.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>

// A raw log of the line in a file, one line per chunk (docs/line-log.md):
//   <microseconds since the log began> <'>' written | '<' read> <bytes in hex, space apart>
// and line events as "<microseconds> = <event> <port>". Lines starting with '#' are comments.
// Each line is handed to the system as it is made, so that a log survives the program.
class LineLog : public LineTap
{
public:
    LineLog() = default;
    // Opens path for writing, truncating it; false with error() set when it cannot.
    bool open(const QString& path);
    QString error() const { return m_file.errorString(); }

    void chunk(Direction direction, const QByteArray& bytes) override;
    void lineEvent(const QByteArray& what) override;

    // One chunk's line, without the time: "> 31", "< 41 5A FF FF".
    static QByteArray chunkText(Direction direction, const QByteArray& bytes);

private:
    void writeLine(const QByteArray& rest);

    QFile m_file;
    QElapsedTimer m_clock;
};
