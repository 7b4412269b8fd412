// SPDX-License-Identifier: MIT
#pragma once

#include "cli_run.h"

#include <QByteArrayList>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>

// psxpad-cli left running, its lines read as they come; killed if still running at the end.
class RunningCli
{
public:
    ~RunningCli()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    bool start(const QStringList& arguments)
    {
        process.start(cliProgram(), arguments);
        return process.waitForStarted();
    }
    // Lines typed at psxpad-cli, as a user at its terminal would.
    void keys(const QByteArray& lines) { process.write(lines); }
    // Waits for a line that satisfies seen, taking every line in; false after timeoutMs or
    // when psxpad-cli has ended first.
    template <typename Seen> bool waitFor(Seen seen, int timeoutMs = 15000)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            while (process.canReadLine()) {
                lines << process.readLine().trimmed();
                if (seen(lines.constLast()))
                    return true;
            }
            if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
                return false;
            process.waitForReadyRead(50);
        }
    }
    bool waitForLine(const QByteArray& text, int timeoutMs = 15000)
    {
        return waitFor([&text](const QByteArray& line) { return line.contains(text); }, timeoutMs);
    }
    // Its exit code once it has ended, the lines left taken in; -1 when it did not end within
    // timeoutMs or crashed.
    int finish(int timeoutMs = 30000)
    {
        if (!process.waitForFinished(timeoutMs))
            return -1;
        while (process.canReadLine())
            lines << process.readLine().trimmed();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    QProcess process;
    QByteArrayList lines;
};
