// SPDX-License-Identifier: MIT
#include "device_end.h"
#include "psxpad_version.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace
{

// Upper bound in milliseconds for each wait on the simulator process or the port. The waits end as
// soon as their condition holds, so a passing run does not spend this long.
constexpr int kWaitMs = 5000;

QString simulator()
{
    // QStringLiteral needs the macro to expand to a string literal, not to a bare path.
    return QStringLiteral(PSXPAD_SIM_EXE);
}

QStringList folderEntries(const QString& folder)
{
    // Hidden and System widen the listing to dot files, device links and dangling links, so a
    // leftover link shows up whether or not its terminal still exists. A folder that does not
    // exist also gives an empty list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

} // namespace

// Runs the simulator as a separate process and judges it by what a user can observe: exit code,
// output streams, the link in the folder and the bytes on the port. Tests that use the port first
// wait for one line on standard output, which carries the link's path and doubles as the sign that
// the link is ready. Each test that creates a link works in its own temporary folder, so names
// cannot clash between tests.
class TestSimCli : public QObject
{
    Q_OBJECT
private slots:
    void answersThroughTheLinkAndCleansUpOnSigterm();
    void hangsUpRemovesTheLinkAndExits();
    void hangUpToComeBackNeverLeavesTheNameOnTheFreedTerminal();
    void refusesANameThatALiveSimulatorHolds();
    void rejectsBadArguments_data();
    void rejectsBadArguments();
    void helpListsFlagsAndKeys();
    void versionIsTheProjectsVersion();
};

void TestSimCli::answersThroughTheLinkAndCleansUpOnSigterm()
{
    QTemporaryDir temp;
    const QString folder = temp.path() + "/ports";
    const QString log = temp.path() + "/polls.log";
    QProcess sim;
    // The ports folder is not created here, so the simulator has to make it. No name is given
    // either, which is why the default psxpad-sim0 is expected below.
    sim.start(simulator(), {"--folder", folder, "--log", log, "--report", "1,2,3,4,5,6,7,8"});
    QVERIFY(sim.waitForStarted(kWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(sim.canReadLine(), kWaitMs);
    const QString link = QString::fromLocal8Bit(sim.readLine()).trimmed();
    QCOMPARE(link, folder + "/psxpad-sim0");
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY2(QFileInfo(link).symLinkTarget().startsWith("/dev/pts/"),
             qPrintable(QFileInfo(link).symLinkTarget()));

    // Each read drains the process's error buffer, and a message may arrive in pieces. The retried
    // conditions therefore append to this buffer and search everything received so far.
    QByteArray errors;
    {
        // The inner scope ends the device end's life while the simulator still runs, so that the
        // closing can be seen in its messages before SIGTERM is sent.
        DeviceEnd device;
        QVERIFY(device.open(link));
        QVERIFY(device.send("1"));
        QCOMPARE(device.readBytes(8, kWaitMs), QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08"));
        // The port is opened by the test process itself, so its own pid is the one to be reported.
        const QByteArray opened = "port opened by pid " + QByteArray::number(qint64(::getpid()));
        QTRY_VERIFY_WITH_TIMEOUT((errors += sim.readAllStandardError()).contains(opened), kWaitMs);
    }
    QTRY_VERIFY_WITH_TIMEOUT((errors += sim.readAllStandardError()).contains("port closed"),
                             kWaitMs);

    ::kill(pid_t(sim.processId()), SIGTERM);
    QVERIFY(sim.waitForFinished(kWaitMs));
    // A process killed by an unhandled SIGTERM would be reported as CrashExit; NormalExit shows
    // that the signal was caught and the program left by itself.
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
    // isSymLink() looks at the link itself. exists() would follow it and also be false for a link
    // left dangling.
    QVERIFY(!QFileInfo(link).isSymLink());
    QCOMPARE(folderEntries(folder), QStringList());

    QFile polls(log);
    QVERIFY(polls.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = polls.readAll().split('\n');
    QCOMPARE(lines.size(), 2); // one poll and the final newline
    bool ok = false;
    // The conversion fails on any trailing text, so the line must hold the time alone.
    const qint64 at = lines[0].toLongLong(&ok);
    QVERIFY(ok);
    // The upper bound makes sense only if the log uses the same clock as monotonicUs(), which the
    // test reads after the poll was logged.
    QVERIFY(at > 0 && at <= monotonicUs());
}

void TestSimCli::hangsUpRemovesTheLinkAndExits()
{
    QTemporaryDir temp;
    QProcess sim;
    // Without --reannounce-ms the hang-up after the first poll is final: the process has to end
    // without a signal from the test.
    sim.start(simulator(), {"--folder", temp.path(), "--name", "pad", "--hangup-after", "1"});
    QVERIFY(sim.waitForStarted(kWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(sim.canReadLine(), kWaitMs);
    const QString link = QString::fromLocal8Bit(sim.readLine()).trimmed();
    QCOMPARE(link, temp.path() + "/pad");

    DeviceEnd device;
    QVERIFY(device.open(link));
    QVERIFY(device.send("1"));
    // The poll that triggers the hang-up is still answered in full, so the eight bytes are read
    // before waiting for the line to go.
    QCOMPARE(device.readBytes(8, kWaitMs).size(), 8);
    QVERIFY(device.waitForHangUp(kWaitMs));
    QVERIFY(sim.waitForFinished(kWaitMs));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
    QCOMPARE(folderEntries(temp.path()), QStringList());
}

// The freed pseudo-terminal's number goes to the next terminal opened on the machine, another
// program's: by the time the device end sees the hang-up, the name must not lead there, and it
// leads to the new terminal once the device is back.
void TestSimCli::hangUpToComeBackNeverLeavesTheNameOnTheFreedTerminal()
{
    QTemporaryDir temp;
    QProcess sim;
    // The 1500 ms pause must outlast the checks made between the hang-up and the return, or they
    // would already see the new terminal.
    sim.start(simulator(), {"--folder", temp.path(), "--name", "pad", "--hangup-after", "1",
                            "--reannounce-ms", "1500"});
    QVERIFY(sim.waitForStarted(kWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(sim.canReadLine(), kWaitMs);
    const QString link = QString::fromLocal8Bit(sim.readLine()).trimmed();
    // Remembered before the hang-up, to compare with where the link leads afterwards.
    const QString first = QFileInfo(link).symLinkTarget();
    QVERIFY2(first.startsWith(QStringLiteral("/dev/pts/")), qPrintable(first));

    DeviceEnd device;
    QVERIFY(device.open(link));
    QVERIFY(device.send("1"));
    QCOMPARE(device.readBytes(8, kWaitMs).size(), 8);
    QVERIFY(device.waitForHangUp(kWaitMs));
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY2(QFileInfo(link).symLinkTarget() != first, qPrintable(first));
    // Together with the check above this asks for a dangling link: the name is still in the
    // folder, but exists() follows it and finds nothing.
    QVERIFY(!QFileInfo::exists(link));
    device.close();

    // exists() turns true only once the link leads to a present terminal again.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(link), kWaitMs);
    QVERIFY(QFileInfo(link).symLinkTarget().startsWith(QStringLiteral("/dev/pts/")));
    sim.terminate();
    QVERIFY(sim.waitForFinished(kWaitMs));
}

// Two simulators behind one name would each take half of the polls: the second must not start.
void TestSimCli::refusesANameThatALiveSimulatorHolds()
{
    QTemporaryDir temp;
    const QStringList args = {"--folder", temp.path(), "--name", "pad"};
    QProcess first;
    first.start(simulator(), args);
    QVERIFY(first.waitForStarted(kWaitMs));
    // The second process may start only after this line is out; otherwise the two would race for
    // the name and either could win.
    QTRY_VERIFY_WITH_TIMEOUT(first.canReadLine(), kWaitMs);
    const QString link = QString::fromLocal8Bit(first.readLine()).trimmed();
    const QString target = QFileInfo(link).symLinkTarget();

    QProcess second;
    second.start(simulator(), args);
    QVERIFY(second.waitForFinished(kWaitMs));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    // A name in use exits with 1, while bad arguments exit with 2, so a caller can tell them
    // apart.
    QCOMPARE(second.exitCode(), 1);
    QCOMPARE(second.readAllStandardOutput(), QByteArray());
    const QByteArray why = second.readAllStandardError();
    QVERIFY2(why.contains("in use"), why.constData());
    // The refused process must leave the link as it was, still leading to the first one's
    // terminal.
    QCOMPARE(QFileInfo(link).symLinkTarget(), target);

    ::kill(pid_t(first.processId()), SIGTERM);
    QVERIFY(first.waitForFinished(kWaitMs));
    QCOMPARE(first.exitCode(), 0);
}

void TestSimCli::rejectsBadArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Text that must occur somewhere in the error output, not the whole message.
    QTest::addColumn<QString>("message");
    QTest::newRow("short report") << QStringList{"--report", "1,2,3"} << "--report";
    QTest::newRow("report byte too big")
        << QStringList{"--report", "1,2,3,4,5,6,7,300"} << "--report";
    QTest::newRow("zero split") << QStringList{"--split", "0"} << "--split";
    QTest::newRow("name with a slash") << QStringList{"--name", "a/b"} << "--name";
    QTest::newRow("negative stray") << QStringList{"--stray", "-1"} << "--stray";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << "unknown option \"--bogus\"";
    QTest::newRow("conflict") << QStringList{"--silent", "--flood"} << "--silent and --flood";
}

void TestSimCli::rejectsBadArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir temp;
    QProcess sim;
    // The folder comes first in every run, so a simulator that wrongly accepted the arguments
    // would put its link there, where the last check finds it.
    sim.start(simulator(), QStringList{"--folder", temp.path()} + arguments);
    QVERIFY(sim.waitForFinished(kWaitMs));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 2);
    const QByteArray errors = sim.readAllStandardError();
    QVERIFY2(errors.startsWith("psxpad-sim: ") && errors.contains(message.toUtf8()),
             errors.constData());
    QVERIFY2(errors.contains("\nUsage: psxpad-sim [options]\n"), errors.constData());
    // Standard output is where the link's path is announced, so a failed start must leave it
    // empty.
    QCOMPARE(sim.readAllStandardOutput(), QByteArray());
    QCOMPARE(folderEntries(temp.path()), QStringList());
}

void TestSimCli::helpListsFlagsAndKeys()
{
    QProcess sim;
    sim.start(simulator(), {"--help"});
    QVERIFY(sim.waitForFinished(kWaitMs));
    QCOMPARE(sim.exitCode(), 0);
    const QByteArray help = sim.readAllStandardOutput();
    // The flag doubles as the failure message, so a failing run names the missing entry.
    for (const char* flag : {"--report", "--split", "--gap-ms", "--stray", "--stray-once",
                             "--silent", "--flood", "--hangup-after", "--reannounce-ms", "--log",
                             "--name", "--folder", "--help", "--version"})
        QVERIFY2(help.contains(flag), flag);
    for (const char* button : {"Select", "Start", "L1", "L2", "R1", "R2", "L3", "R3", "Triangle",
                               "Circle", "Cross", "Square", "Up", "Down", "Left", "Right"})
        QVERIFY2(help.contains(button), button);
}

void TestSimCli::versionIsTheProjectsVersion()
{
    QProcess sim;
    sim.start(simulator(), {"--version"});
    QVERIFY(sim.waitForFinished(kWaitMs));
    QCOMPARE(sim.exitCode(), 0);
    // Adjacent literals are joined by the compiler, so PSXPAD_VERSION must be a string literal.
    // The comparison is exact, newline included.
    QCOMPARE(sim.readAllStandardOutput(), QByteArray("psxpad-sim " PSXPAD_VERSION "\n"));
    QCOMPARE(sim.readAllStandardError(), QByteArray());
}

// Creates a QCoreApplication, whose event loop the retried waits use to receive process output,
// without needing a display.
QTEST_GUILESS_MAIN(TestSimCli)
#include "tst_sim_cli.moc"
