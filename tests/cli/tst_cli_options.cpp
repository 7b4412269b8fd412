// SPDX-License-Identifier: MIT
#include "cli_options.h"

#include <QTest>

class TestCliOptions : public QObject
{
    Q_OBJECT
private slots:
    void accepts_data();
    void accepts();
    void refuses_data();
    void refuses();
    void helpSaysWhyBenchIntervalsAreTaken();
};

void TestCliOptions::accepts_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<bool>("json");
    QTest::addColumn<bool>("changes");

    QTest::newRow("port alone: 200 ms, no end, text")
        << QStringList{"/dev/ttyUSB0"} << "/dev/ttyUSB0" << 200 << qint64(0) << false << false;
    QTest::newRow("bare name") << QStringList{"ttyACM0"} << "ttyACM0" << 200 << qint64(0) << false
                               << false;
    QTest::newRow("options before and after the port")
        << QStringList{"--interval", "100", "p", "--count", "50", "--json", "--changes"} << "p"
        << 100 << qint64(50) << true << true;
    QTest::newRow("values joined with =") << QStringList{"--interval=500", "--count=1", "p"} << "p"
                                          << 500 << qint64(1) << false << false;
    QTest::newRow("bench interval at its floor")
        << QStringList{"--interval", "10", "p"} << "p" << 10 << qint64(0) << false << false;
    QTest::newRow("a port that looks like an option, after --")
        << QStringList{"--count", "3", "--", "--odd"} << "--odd" << 200 << qint64(3) << false
        << false;
    QTest::newRow("largest count") << QStringList{"--count", "2147483647", "p"} << "p" << 200
                                   << qint64(2147483647) << false << false;
}

void TestCliOptions::accepts()
{
    QFETCH(QStringList, args);
    QFETCH(QString, port);
    QFETCH(int, intervalMs);
    QFETCH(qint64, count);
    QFETCH(bool, json);
    QFETCH(bool, changes);
    const CliOptionsOrError parsed = parseCliOptions(args);
    QVERIFY2(parsed.options, qPrintable(parsed.error));
    QCOMPARE(parsed.options->port, port);
    QCOMPARE(parsed.options->intervalMs, intervalMs);
    QCOMPARE(parsed.options->count, count);
    QCOMPARE(parsed.options->json, json);
    QCOMPARE(parsed.options->changesOnly, changes);
    QVERIFY(!parsed.options->help && !parsed.options->version);
}

// Every refusal names what is wrong, as the user typed it.
void TestCliOptions::refuses_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");
    QTest::newRow("nothing") << QStringList{} << "no port given";
    QTest::newRow("options but no port") << QStringList{"--json"} << "no port given";
    QTest::newRow("two ports") << QStringList{"a", "b"} << "unexpected argument \"b\"";
    QTest::newRow("empty port") << QStringList{""} << "the port name is empty";
    QTest::newRow("unknown option") << QStringList{"--bogus", "p"} << "unknown option \"--bogus\"";
    QTest::newRow("unknown option with a value")
        << QStringList{"--baud=9600", "p"} << "unknown option \"--baud\"";
    QTest::newRow("single dash option") << QStringList{"-x", "p"} << "unknown option \"-x\"";
    QTest::newRow("interval below the bench floor")
        << QStringList{"--interval", "9", "p"} << "--interval: needs a whole number from 10 to 500";
    QTest::newRow("interval above the window's top")
        << QStringList{"--interval", "501", "p"} << "got \"501\"";
    QTest::newRow("interval not a number")
        << QStringList{"--interval", "fast", "p"} << "--interval: needs a whole number";
    QTest::newRow("interval with a unit") << QStringList{"--interval=20ms", "p"} << "got \"20ms\"";
    QTest::newRow("interval without its value")
        << QStringList{"p", "--interval"} << "--interval: needs a value";
    QTest::newRow("zero count") << QStringList{"--count", "0", "p"}
                                << "--count: needs a whole number from 1 to 2147483647";
    QTest::newRow("negative count") << QStringList{"--count", "-5", "p"} << "got \"-5\"";
    QTest::newRow("count too big")
        << QStringList{"--count", "2147483648", "p"} << "got \"2147483648\"";
    QTest::newRow("count swallowing the next option")
        << QStringList{"--count", "--json", "p"} << "got \"--json\"";
    QTest::newRow("count without its value")
        << QStringList{"p", "--count"} << "--count: needs a value";
    QTest::newRow("switch given a value")
        << QStringList{"--json=1", "p"} << "--json: takes no value";
}

void TestCliOptions::refuses()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    const CliOptionsOrError parsed = parseCliOptions(args);
    QVERIFY(!parsed.options);
    QVERIFY2(parsed.error.contains(error), qPrintable(parsed.error));
}

void TestCliOptions::helpSaysWhyBenchIntervalsAreTaken()
{
    const CliOptionsOrError help = parseCliOptions({"--help"});
    QVERIFY(help.options && help.options->help);
    QVERIFY(parseCliOptions({"--version"}).options->version);
    const QString text = cliHelpText();
    QVERIFY(text.startsWith(cliUsage() + u'\n'));
    for (const char* option :
         {"--interval", "--count", "--json", "--changes", "--help", "--version"})
        QVERIFY2(text.contains(QLatin1String(option)), option);
    QVERIFY(text.contains("100 to 500"));
    QVERIFY(text.contains("Down to 10"));
    QVERIFY(text.contains("bench run"));
    QVERIFY(text.contains("Exit status"));
}

QTEST_GUILESS_MAIN(TestCliOptions)
#include "tst_cli_options.moc"
