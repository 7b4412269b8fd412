// SPDX-License-Identifier: MIT
#include "cli_run.h"
#include "pty_pair.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <poll.h>
#include <unistd.h>

namespace
{

constexpr char kReport[] = "1,2,254,191,5,6,7,8";
// Bits 0 of byte 3 and 6 of byte 4 are 0: Select and Cross are pressed, as a pad sends them.
constexpr char kReportNames[] = "Select Cross";

QString simulator()
{
    return QStringLiteral(PSXPAD_SIM_EXE);
}

QByteArray joined(const QByteArrayList& lines)
{
    return lines.join('\n');
}

} // namespace

class TestCliSim : public QObject
{
    Q_OBJECT
private slots:
    void answersAsTheDeviceSendsThem_data();
    void answersAsTheDeviceSendsThem();
    void jsonCarriesTheDecodedAnswer();
    void changesPrintsOnlyNewAnswers();
    void lossIsNotedOnceAndPollingGoesOn_data();
    void lossIsNotedOnceAndPollingGoesOn();
    void signalEndsWithTheSummary_data();
    void signalEndsWithTheSummary();
    void aReaderThatGoesAwayEndsTheRun();
    void aPortInUseIsBusy();
    void noiseBeforeTheFirstPollCostsNothing();
    void theLineLogHoldsEveryByte();
    void aLineLogThatCannotBeWrittenEndsTheRun();
};

// The device's misbehaviour, and what must come of it.
void TestCliSim::answersAsTheDeviceSendsThem_data()
{
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("answers");
    // Answers that may be misaligned, at the start; all others must be the report.
    QTest::addColumn<int>("misaligned");
    // The answer time's median is at least this: the measure runs to the 8th byte. The intervals
    // leave answers that come in pieces room to spare on a busy machine.
    QTest::addColumn<double>("minMedianMs");

    QTest::newRow("clean") << QStringList{} << 10 << 20 << 0 << 10 << 0 << 0.0;
    QTest::newRow("split byte by byte, 4 ms apart")
        << QStringList{"--split", "1,1,1,1,1,1,1,1", "--gap-ms", "4"} << 8 << 100 << 0 << 8 << 0
        << 28.0;
    QTest::newRow("split 3 and 5")
        << QStringList{"--split", "3", "--gap-ms", "10"} << 5 << 100 << 0 << 5 << 0 << 10.0;
    QTest::newRow("stray bytes before every answer, in the same write")
        << QStringList{"--stray", "3"} << 8 << 20 << 0 << 8 << 0 << 0.0;
    QTest::newRow("stray bytes before every answer, arriving alone first")
        << QStringList{"--stray", "2", "--split", "2", "--gap-ms", "5"} << 6 << 60 << 0 << 6 << 0
        << 5.0;
    QTest::newRow("one stray byte once, then byte by byte: one misaligned answer")
        << QStringList{"--stray-once", "1", "--split", "1,1,1,1,1,1,1,1", "--gap-ms", "2"} << 8
        << 100 << 0 << 8 << 1 << 14.0;
    QTest::newRow("stray bytes once, in the answer's write")
        << QStringList{"--stray-once", "5"} << 6 << 20 << 0 << 6 << 0 << 0.0;
    QTest::newRow("silent") << QStringList{"--silent"} << 5 << 20 << 1 << 0 << 0 << -1.0;
}

void TestCliSim::answersAsTheDeviceSendsThem()
{
    QFETCH(QStringList, simArgs);
    QFETCH(int, count);
    QFETCH(int, intervalMs);
    QFETCH(int, exitCode);
    QFETCH(int, answers);
    QFETCH(int, misaligned);
    QFETCH(double, minMedianMs);

    SimProcess sim;
    QVERIFY(sim.start(simulator(), QStringList{"--report", kReport} + simArgs));
    const CliRun run = runCli(
        {"--count", QString::number(count), "--interval", QString::number(intervalMs), sim.port()});
    QVERIFY2(run.exitCode == exitCode, run.err.constData());
    QCOMPARE(run.out.size(), answers);

    const QByteArray right = QByteArray(kReport) + "  " + kReportNames;
    int wrong = 0;
    double previous = -1;
    for (qsizetype i = 0; i < run.out.size(); ++i) {
        const QByteArray& line = run.out.at(i);
        const bool isRight =
            line.simplified().endsWith(right.simplified()) && bytesOfLine(line) == kReport;
        if (!isRight) {
            ++wrong;
            // The simulator's notes name every process that opened its port: on a shared
            // machine a stale /dev/pts/N in another program's hands is one more poller.
            QVERIFY2(i < misaligned, (line + '\n' + run.err + sim.errors()).constData());
        }
        // One answer per poll, at the poll's pace.
        const double t = timeOfLine(line);
        QVERIFY2(t > previous, line.constData());
        previous = t;
    }
    // The stray bytes that arrive on their own are dropped by the next poll, never shown.
    if (misaligned == 1)
        QCOMPARE(wrong, 1);

    const Summary s = summaryOf(run.err);
    QCOMPARE(s.sent, count);
    QCOMPARE(s.answers, answers);
    QCOMPARE(s.unanswered, count - answers);
    if (answers == 0) {
        QVERIFY2(run.err.contains("answer time: no answers"), run.err.constData());
        return;
    }
    QVERIFY2(s.medianMs >= minMedianMs, run.err.constData());
    QVERIFY(s.medianMs <= s.p99Ms && s.p99Ms <= s.maxMs);
    QVERIFY2(!run.err.contains(" lost:"), run.err.constData());
}

void TestCliSim::jsonCarriesTheDecodedAnswer()
{
    SimProcess sim;
    QVERIFY(sim.start(simulator(), {"--report", kReport, "--split", "4", "--gap-ms", "3"}));
    const CliRun run = runCli({"--json", "--count", "4", "--interval", "30", sim.port()});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(run.out.size(), 4);
    for (const QByteArray& line : run.out) {
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(line, &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, line.constData());
        QCOMPARE(o.value("bytes").toArray(), (QJsonArray{1, 2, 254, 191, 5, 6, 7, 8}));
        QCOMPARE(o.value("id").toInt(), 1);
        QCOMPARE(o.value("status").toInt(), 2);
        QCOMPARE(o.value("buttons").toArray(), (QJsonArray{"Select", "Cross"}));
        QCOMPARE(o.value("axes").toObject(),
                 (QJsonObject{{"rx", 5}, {"ry", 6}, {"lx", 7}, {"ly", 8}}));
        QVERIFY(o.value("time").toDouble() >= 0);
    }
}

void TestCliSim::changesPrintsOnlyNewAnswers()
{
    // The first answer is misaligned by the stray byte, every later one is the report. The
    // stray byte and the report's first 7 go out in one write, so that they are an answer the
    // moment they arrive; the report's last byte follows 150 ms later. Read together with it, as
    // byte-by-byte writes 1 ms apart were whenever a busy machine woke psxpad-cli late, the
    // newest 8 bytes would be the report itself.
    SimProcess sim;
    QVERIFY(sim.start(simulator(), {"--report", kReport, "--stray-once", "1", "--split", "8",
                                    "--gap-ms", "150"}));
    const CliRun run = runCli({"--changes", "--count", "8", "--interval", "300", sim.port()});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(run.out.size(), 2);
    QCOMPARE(bytesOfLine(run.out.at(0)), QByteArray("0,1,2,254,191,5,6,7"));
    QCOMPARE(bytesOfLine(run.out.at(1)), QByteArray(kReport));
    // Every answer still counts.
    QCOMPARE(summaryOf(run.err).answers, 8);
}

// The simulator hangs up after 5 polls; it comes back under the same name, or stays away.
void TestCliSim::lossIsNotedOnceAndPollingGoesOn_data()
{
    QTest::addColumn<bool>("comesBack");
    QTest::newRow("re-announced: answers resume") << true;
    QTest::newRow("gone for good: polling goes on to the count") << false;
}

void TestCliSim::lossIsNotedOnceAndPollingGoesOn()
{
    QFETCH(bool, comesBack);
    constexpr int kPolls = 40;
    constexpr int kIntervalMs = 50;
    constexpr int kAwayMs = 400;
    SimProcess sim;
    QStringList simArgs{"--report", kReport, "--hangup-after", "5"};
    if (comesBack)
        simArgs << "--reannounce-ms" << QString::number(kAwayMs);
    QVERIFY(sim.start(simulator(), simArgs));
    const CliRun run = runCli({"--count", QString::number(kPolls), "--interval",
                               QString::number(kIntervalMs), sim.port()});
    QVERIFY2(run.exitCode == 1, run.err.constData());
    for (const QByteArray& line : run.out)
        QCOMPARE(bytesOfLine(line), QByteArray(kReport));

    // Each loss is one line, and each return another; the summary follows them.
    const QByteArray port = sim.port().toLocal8Bit();
    const QByteArray lost = "psxpad-cli: " + port +
                            " lost: ReadFile function failed (win error code: 5): the device went "
                            "away (unplugged); polling goes on and reopens it once its name is "
                            "made anew";
    const QByteArray reopened = "psxpad-cli: " + port + " reopened; answers resume";
    QByteArrayList notes = run.err.split('\n');
    while (!notes.isEmpty() && !notes.constLast().contains(" lost: ") &&
           !notes.constLast().contains(" reopened;"))
        notes.removeLast();
    QVERIFY2(!notes.isEmpty(), run.err.constData());
    for (qsizetype i = 0; i < notes.size(); ++i)
        QVERIFY2(notes.at(i) == (i % 2 == 0 ? lost : reopened), run.err.constData());
    const qsizetype losses = (notes.size() + 1) / 2;
    const qsizetype returns = notes.size() / 2;

    const Summary s = summaryOf(run.err);
    QCOMPARE(s.answers, run.out.size());
    QVERIFY2(run.err.contains(" not sent: the port was gone\n"), run.err.constData());
    if (!comesBack) {
        QCOMPARE(losses, 1);
        QCOMPARE(returns, 0);
        QCOMPARE(run.out.size(), 5);
        QVERIFY(s.sent <= 6);
        return;
    }
    // The simulator hangs up after every 5 polls of each device it makes.
    QVERIFY(returns >= 1);
    QVERIFY2(losses <= sim.errors().count("hung up\n"), sim.errors().constData());
    QVERIFY2(returns <= sim.errors().count("port reopened as /dev/pts/"), sim.errors().constData());
    // Polling went on through the gap, and answers came again after it.
    const double away = double(5 * kIntervalMs + kAwayMs) / 1000.0;
    QVERIFY2(timeOfLine(run.out.constLast()) > away, joined(run.out).constData());
    // Every device answers 5 polls before it hangs up; the last one may have been cut short by
    // the count, but not before its first answer.
    QVERIFY2(run.out.size() >= 5 * returns + 1, joined(run.out).constData());
    QVERIFY(s.sent < kPolls);
}

void TestCliSim::signalEndsWithTheSummary_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("Ctrl-C") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestCliSim::signalEndsWithTheSummary()
{
    QFETCH(int, signal);
    SimProcess sim;
    QVERIFY(sim.start(simulator(), {"--report", kReport}));
    QProcess cli;
    cli.start(cliProgram(), {"--interval", "20", sim.port()});
    QVERIFY(cli.waitForStarted());
    QByteArray out;
    QTRY_VERIFY_WITH_TIMEOUT((out += cli.readAllStandardOutput()).count('\n') >= 3, 5000);
    // The simulator looks for its client now and then; it is to see the port closed, so it
    // must have seen it open.
    const QByteArray opened = "port opened by pid " + QByteArray::number(cli.processId());
    QTRY_VERIFY_WITH_TIMEOUT(sim.errors().contains(opened), 5000);
    ::kill(pid_t(cli.processId()), signal);
    QVERIFY(cli.waitForFinished(5000));
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    const QByteArray err = cli.readAllStandardError();
    QVERIFY2(cli.exitCode() == 0, err.constData());
    out += cli.readAllStandardOutput();
    const Summary s = summaryOf(err);
    QCOMPARE(s.answers, out.count('\n'));
    QCOMPARE(s.unanswered, 0);
    QVERIFY(s.sent == s.answers || s.sent == s.answers + 1);
    // The port is let go: the simulator sees it closed.
    QTRY_VERIFY_WITH_TIMEOUT(sim.errors().contains("port closed"), 5000);
}

// psxpad-cli PORT | head -2: the run ends at the first line nobody reads, with its summary.
void TestCliSim::aReaderThatGoesAwayEndsTheRun()
{
    SimProcess sim;
    QVERIFY(sim.start(simulator(), {"--report", kReport}));
    QProcess shell;
    shell.start("bash",
                {"-c", "\"$0\" --interval 20 \"$1\" | head -2; echo \"exit ${PIPESTATUS[0]}\" >&2",
                 cliProgram(), sim.port()});
    QVERIFY(shell.waitForFinished(10000));
    const QByteArray err = shell.readAllStandardError();
    QVERIFY2(err.endsWith("\nexit 0\n"), err.constData());
    QCOMPARE(shell.readAllStandardOutput().count('\n'), 2);
    const Summary s = summaryOf(err);
    QVERIFY2(s.answers >= 3 && s.unanswered == 0, err.constData());
}

void TestCliSim::aPortInUseIsBusy()
{
    SimProcess sim;
    QVERIFY(sim.start(simulator(), {}));
    QProcess first;
    first.start(cliProgram(), {"--interval", "100", sim.port()});
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(first.canReadLine(), 5000);

    const CliRun second = runCli({"--count", "1", sim.port()});
    QCOMPARE(second.exitCode, 1);
    QVERIFY(second.out.isEmpty());
    QCOMPARE(second.err, "psxpad-cli: cannot open " + sim.port().toLocal8Bit() +
                             ": Unable to open com port (win error code: 16): busy: another "
                             "program holds the port; fuser -v " +
                             sim.port().toLocal8Bit() +
                             " names it; close it, or stop ModemManager probing a new "
                             "/dev/ttyACM0\n");

    first.terminate();
    QVERIFY(first.waitForFinished(5000));
    QCOMPARE(first.exitCode(), 0);
}

// A board that prints while it boots: bytes wait in the line when the port opens, and more come
// until the first poll. None of them may become an answer or count against one.
void TestCliSim::noiseBeforeTheFirstPollCostsNothing()
{
    PtyPair pair;
    QVERIFY2(pair.open(), qPrintable(pair.errorString()));
    const int board = pair.masterFd();
    const QByteArray noise("\xf0\x00\n", 3);
    QCOMPARE(::write(board, "boot 1.0\r\n", 10), 10);
    QProcess cli;
    cli.start(cliProgram(), {"--count", "3", "--interval", "50", pair.devicePath()});
    QVERIFY(cli.waitForStarted());

    const QByteArray report("\x01\x02\xfe\xbf\x05\x06\x07\x08", 8);
    int polls = 0;
    QDeadlineTimer deadline(10000);
    while (cli.state() == QProcess::Running && !deadline.hasExpired()) {
        pollfd ready{board, POLLIN, 0};
        if (::poll(&ready, 1, 10) <= 0) {
            if (polls == 0)
                QCOMPARE(::write(board, noise.constData(), 3), 3);
            cli.waitForFinished(0);
            continue;
        }
        char buffer[64];
        const ssize_t n = ::read(board, buffer, sizeof buffer);
        for (ssize_t i = 0; i < n; ++i) {
            QCOMPARE(buffer[i], '1');
            ++polls;
            QCOMPARE(::write(board, report.constData(), 8), 8);
        }
    }
    QVERIFY(cli.state() == QProcess::NotRunning || cli.waitForFinished(5000));
    const QByteArray err = cli.readAllStandardError();
    QVERIFY2(cli.exitCode() == 0, err.constData());
    QCOMPARE(polls, 3);
    const QByteArrayList out = cli.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(out.size(), 3);
    for (const QByteArray& line : out)
        QCOMPARE(bytesOfLine(line), QByteArray(kReport));
    QCOMPARE(summaryOf(err).answers, 3);
}

// Answers that arrive in pieces are logged piece by piece, and every byte once: the polls written
// are the polls the simulator saw, and the bytes read are eight an answer.
void TestCliSim::theLineLogHoldsEveryByte()
{
    QTemporaryDir folder;
    const QString simLog = folder.filePath(QStringLiteral("polls.log"));
    const QString lineLog = folder.filePath(QStringLiteral("line.log"));
    SimProcess sim;
    QVERIFY(sim.start(simulator(),
                      {"--report", kReport, "--split", "3,2", "--gap-ms", "20", "--log", simLog}));
    const CliRun run = runCli({"--count", "6", "--interval", "100", "--log", lineLog, sim.port()});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QFile file(lineLog);
    QVERIFY(file.open(QIODevice::ReadOnly));
    int written = 0;
    int readBytes = 0;
    int readChunks = 0;
    QByteArrayList events;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QByteArrayList fields = line.split(' ');
        QVERIFY2(fields.size() >= 3, line.constData());
        if (fields.at(1) == ">") {
            QCOMPARE(fields.mid(2), QByteArrayList{"31"});
            ++written;
        } else if (fields.at(1) == "<") {
            readBytes += int(fields.size()) - 2;
            ++readChunks;
        } else {
            QCOMPARE(fields.at(1), QByteArray("="));
            events << fields.at(2);
        }
    }
    QFile polls(simLog);
    QVERIFY(polls.open(QIODevice::ReadOnly));
    QCOMPARE(written, 6);
    QCOMPARE(int(polls.readAll().count('\n')), written);
    QCOMPARE(readBytes, 6 * 8);
    // 20 ms between the pieces of each answer: a reader late by that much at all six answers is
    // not on a busy machine but a stopped one.
    QVERIFY2(readChunks > 6, qPrintable(QString::number(readChunks)));
    QCOMPARE(events, (QByteArrayList{"opened", "closed"}));
}

void TestCliSim::aLineLogThatCannotBeWrittenEndsTheRun()
{
    SimProcess sim;
    QVERIFY(sim.start(simulator(), {"--report", kReport}));
    const CliRun run =
        runCli({"--count", "2", "--log", "/nonexistent/psxpad/line.log", sim.port()});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("cannot write the line log /nonexistent/psxpad/line.log"),
             run.err.constData());
    QVERIFY(run.out.isEmpty());
}

QTEST_GUILESS_MAIN(TestCliSim)
#include "tst_cli_sim.moc"
