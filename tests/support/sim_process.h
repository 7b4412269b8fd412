// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A simulated device started with its port in a private folder: psxpad-sim or the simulated
// adapter, whose first line on stdout is the port.
class SimProcess
{
public:
    static constexpr int waitMs = 10000;

    ~SimProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(waitMs))
                m_process.kill();
            m_process.waitForFinished(waitMs);
        }
    }

    bool start(const QString& program, const QStringList& arguments)
    {
        m_process.start(program, QStringList{QStringLiteral("--folder"),
                                             m_dir.path() + QStringLiteral("/ports")} +
                                     arguments);
        if (!m_process.waitForStarted(waitMs))
            return false;
        QDeadlineTimer deadline(waitMs);
        while (!m_process.canReadLine() && !deadline.hasExpired()) {
            if (!m_process.waitForReadyRead(50) && m_process.state() == QProcess::NotRunning)
                return false;
        }
        m_port = QString::fromLocal8Bit(m_process.readLine()).trimmed();
        return !m_port.isEmpty();
    }

    QString port() const { return m_port; }
    QProcess& process() { return m_process; }
    // All the device has written to stderr so far: what waits in the pipe is taken in too.
    QByteArray errors()
    {
        for (;;) {
            QCoreApplication::processEvents();
            const QByteArray more = m_process.readAllStandardError();
            if (more.isEmpty())
                return m_errors;
            m_errors += more;
        }
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_port;
    QByteArray m_errors;
};
