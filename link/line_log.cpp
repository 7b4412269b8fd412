// SPDX-License-Identifier: MIT
#include "line_log.h"

#include <QDateTime>

bool LineLog::open(const QString& path)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    m_clock.start();
    const QByteArray started = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8();
    m_file.write("# psxpad line log 1, started " + started + "\n# us dir bytes\n");
    return true;
}

QByteArray LineLog::chunkText(Direction direction, const QByteArray& bytes)
{
    QByteArray text =
        direction == Direction::Written ? QByteArrayLiteral(">") : QByteArrayLiteral("<");
    if (!bytes.isEmpty())
        text += ' ' + bytes.toHex(' ').toUpper();
    return text;
}

void LineLog::chunk(Direction direction, const QByteArray& bytes)
{
    writeLine(chunkText(direction, bytes));
}

void LineLog::lineEvent(const QByteArray& what)
{
    writeLine("= " + what);
}

void LineLog::writeLine(const QByteArray& rest)
{
    if (!m_file.isOpen())
        return;
    // A log that cannot be written any more (a full disk) must not stop the line: the lines
    // that fail are lost, nothing else.
    m_file.write(QByteArray::number(m_clock.nsecsElapsed() / 1000) + ' ' + rest + '\n');
}
