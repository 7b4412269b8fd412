// SPDX-License-Identifier: MIT
#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

// The port_holder helper in a child process. start() waits for its first line: "open", a device
// path, or the reason it failed. The child ends when the holder is destroyed or release()d.
class HolderProcess
{
public:
    // asUser: run under that uid (root only, through setpriv), so that its /proc entries are
    // hidden from, or it cannot see, another user's.
    bool start(const QString& how, const QString& path, uid_t asUser = uid_t(-1))
    {
        QString program = QStringLiteral(PORT_HOLDER);
        QStringList arguments{how, path};
        if (asUser != uid_t(-1)) {
            arguments = QStringList{QStringLiteral("--reuid=%1").arg(asUser),
                                    QStringLiteral("--regid=%1").arg(asUser),
                                    QStringLiteral("--clear-groups"), program} +
                        arguments;
            program = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        }
        m_child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_child.start(program, arguments);
        if (!m_child.waitForStarted(5000))
            return false;
        while (!m_child.canReadLine() && m_child.waitForReadyRead(5000)) {
        }
        m_said = QString::fromLocal8Bit(m_child.readLine().trimmed());
        return !m_said.isEmpty();
    }

    QString said() const { return m_said; }

    // Starts the child in a session of its own whose controlling terminal is `terminal`, kept open
    // as a shell keeps the terminal it runs on. Call before start().
    void runOnTerminal(const QString& terminal)
    {
        const QByteArray path = QFile::encodeName(terminal);
        m_child.setChildProcessModifier([path] {
            ::setsid();
            // A session leader without a terminal takes the first one it opens.
            ::open(path.constData(), O_RDWR);
        });
    }

    void release()
    {
        if (m_child.state() == QProcess::NotRunning)
            return;
        m_child.closeWriteChannel();
        if (!m_child.waitForFinished(5000))
            m_child.kill();
        m_child.waitForFinished(5000);
    }

    void killHard()
    {
        m_child.kill();
        m_child.waitForFinished(5000);
    }

    ~HolderProcess() { release(); }

private:
    QProcess m_child;
    QString m_said;
};
