// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include "sim_process.h"
#include "summary_reading.h"

// One run of psxpad-cli, its output split into lines.
struct CliRun {
    int exitCode = -1;
    QByteArrayList out;
    QByteArray err;
};

inline QString cliProgram()
{
    return QStringLiteral(PSXPAD_CLI_EXE);
}

// Waits for a started psxpad-cli to end, at most timeoutMs, and takes its output. With
// serveEvents the test's own event loop runs meanwhile, for a device the test plays from it.
inline CliRun finishCli(QProcess& cli, int timeoutMs, bool serveEvents = false)
{
    bool ended = false;
    if (serveEvents) {
        QDeadlineTimer deadline(timeoutMs);
        while (cli.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            cli.waitForFinished(1);
        }
        ended = cli.state() == QProcess::NotRunning;
    } else {
        ended = cli.waitForFinished(timeoutMs);
    }
    CliRun run;
    if (!ended) {
        cli.kill();
        cli.waitForFinished();
        run.err = "psxpad-cli did not end in time\n" + cli.readAllStandardError();
        return run;
    }
    run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.out = cli.readAllStandardOutput().split('\n');
    if (!run.out.isEmpty() && run.out.constLast().isEmpty())
        run.out.removeLast();
    run.err = cli.readAllStandardError();
    return run;
}

// Runs psxpad-cli to its end.
inline CliRun runCli(const QStringList& arguments, int timeoutMs = 30000, bool serveEvents = false)
{
    QProcess cli;
    cli.start(cliProgram(), arguments);
    return finishCli(cli, timeoutMs, serveEvents);
}

// The numbers of the summary: polls sent, answers, unanswered, answer times; -1 when missing.
using Summary = SummaryFigures;

inline Summary summaryOf(const QByteArray& err)
{
    return readSummary(QString::fromLocal8Bit(err));
}

// The bytes of a text answer line ("   0.201  115,90,...  Select ..."), its second field.
inline QByteArray bytesOfLine(const QByteArray& line)
{
    const QByteArrayList fields = line.simplified().split(' ');
    return fields.size() >= 2 ? fields.at(1) : QByteArray();
}

// The time of a text answer line, its first field, in seconds; -1 when it has none.
inline double timeOfLine(const QByteArray& line)
{
    bool ok = false;
    const double t = line.simplified().split(' ').value(0).toDouble(&ok);
    return ok ? t : -1;
}
