// SPDX-License-Identifier: MIT
#include "cli_run.h"
#include "psxpad_version.h"

#include <QFile>
#include <QTest>

class TestCliUsage : public QObject
{
    Q_OBJECT
private slots:
    void wrongArgumentsAreUsageErrors_data();
    void wrongArgumentsAreUsageErrors();
    void helpAndVersion();
    void openingErrorsNameThePort_data();
    void openingErrorsNameThePort();
};

void TestCliUsage::wrongArgumentsAreUsageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("error");
    QTest::newRow("no port") << QStringList{} << QByteArray("no port given");
    QTest::newRow("two ports") << QStringList{"/dev/ttyUSB0", "/dev/ttyUSB1"}
                               << QByteArray("unexpected argument \"/dev/ttyUSB1\"");
    QTest::newRow("unknown option")
        << QStringList{"--baud", "9600", "/dev/ttyUSB0"} << QByteArray("unknown option \"--baud\"");
    QTest::newRow("interval too short") << QStringList{"--interval", "5", "/dev/ttyUSB0"}
                                        << QByteArray("--interval: needs a whole number from 10 "
                                                      "to 500, got \"5\"");
    QTest::newRow("interval too long") << QStringList{"--interval", "1000", "/dev/ttyUSB0"}
                                       << QByteArray("--interval: needs a whole number from 10 "
                                                     "to 500, got \"1000\"");
    QTest::newRow("count of nothing") << QStringList{"--count", "0", "/dev/ttyUSB0"}
                                      << QByteArray("--count: needs a whole number from 1");
    QTest::newRow("missing value")
        << QStringList{"/dev/ttyUSB0", "--count"} << QByteArray("--count: needs a value");
    QTest::newRow("switch with a value")
        << QStringList{"--changes=yes", "/dev/ttyUSB0"} << QByteArray("--changes: takes no value");
}

// A usage error opens nothing: the port named need not exist.
void TestCliUsage::wrongArgumentsAreUsageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, error);
    const CliRun run = runCli(args);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.startsWith("psxpad-cli: " + error), run.err.constData());
    QVERIFY2(run.err.contains("\nUsage: psxpad-cli [options] PORT\n"), run.err.constData());
}

void TestCliUsage::helpAndVersion()
{
    CliRun run = runCli({"--help"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.err.isEmpty());
    QVERIFY(!run.out.isEmpty());
    QCOMPARE(run.out.first(), QByteArray("Usage: psxpad-cli [options] PORT"));
    QVERIFY(run.out.join('\n').contains("bench run"));

    // Windows' way of asking gives the same help, on every system.
    const CliRun slash = runCli({"/?"});
    QCOMPARE(slash.exitCode, 0);
    QCOMPARE(slash.out, run.out);

    run = runCli({"--version"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArrayList{"psxpad-cli " PSXPAD_VERSION});
}

// Ports that cannot be opened: exit code 1, the port named, the number and what it means.
void TestCliUsage::openingErrorsNameThePort_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QByteArray>("says");
    QTest::newRow("no such port") << "/dev/ttyNoSuchPort9"
                                  << QByteArray(
                                         "(win error code: 2): no such port; check the name");
    QTest::newRow("a folder") << "/dev" << QByteArray("(win error code: 21): the name is a folder");
    QTest::newRow("not a terminal")
        << "/dev/null" << QByteArray("(win error code: 25): not a serial device");
    QTest::newRow("a pseudo-terminal's controller side")
        << "/dev/ptmx" << QByteArray("(win error code: 25): not a serial device");
    QTest::newRow("a bare name under /dev")
        << "ttyNoSuchPort9" << QByteArray("(win error code: 2): no such port");
}

void TestCliUsage::openingErrorsNameThePort()
{
    QFETCH(QString, port);
    QFETCH(QByteArray, says);
    const CliRun run = runCli({"--count", "1", port});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.startsWith("psxpad-cli: cannot open " + port.toLocal8Bit() +
                                ": Unable to open com port "),
             run.err.constData());
    QVERIFY2(run.err.contains(says), run.err.constData());
    QCOMPARE(run.err.count('\n'), 1);
}

QTEST_GUILESS_MAIN(TestCliUsage)
#include "tst_cli_usage.moc"
