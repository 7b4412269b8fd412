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
    void adapterOptions_data();
    void adapterOptions();
    void helpFitsEightyColumns();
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
    QVERIFY(parsed.options->logPath.isEmpty());

    const CliOptionsOrError logged = parseCliOptions(QStringList{"--log", "line.log"} + args);
    QVERIFY2(logged.options, qPrintable(logged.error));
    QCOMPARE(logged.options->logPath, QStringLiteral("line.log"));
    QCOMPARE(logged.options->port, port);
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
    QTest::newRow("motors without a value")
        << QStringList{"p", "--motors"} << "--motors: needs a value";
    QTest::newRow("motors large above 255")
        << QStringList{"--motors", "large=256", "p"}
        << "--motors: needs small=on|off,large=0..255, got \"large=256\"";
    QTest::newRow("motors large negative")
        << QStringList{"--motors=large=-1", "p"} << "got \"large=-1\"";
    QTest::newRow("motors small as a number")
        << QStringList{"--motors", "small=1", "p"} << "got \"small=1\"";
    QTest::newRow("motors, an unknown motor")
        << QStringList{"--motors", "big=on", "p"} << "got \"big=on\"";
    QTest::newRow("motors, empty") << QStringList{"--motors=", "p"} << "got \"\"";
    QTest::newRow("motors, a trailing comma")
        << QStringList{"--motors", "small=on,", "p"} << "got \"small=on,\"";
    QTest::newRow("info and sweep") << QStringList{"--info", "--sweep", "p"} << "one at a time";
    QTest::newRow("info with pressure")
        << QStringList{"--info", "--pressure", "p"} << "--info reports and ends";
    QTest::newRow("sweep with motors")
        << QStringList{"--sweep", "--motors", "small=on", "p"} << "--sweep reports and ends";
    QTest::newRow("interval with a leading space")
        << QStringList{"--interval", " 100", "p"} << "got \" 100\"";
    QTest::newRow("interval with a plus sign")
        << QStringList{"--interval=+100", "p"} << "got \"+100\"";
    QTest::newRow("count with a trailing space")
        << QStringList{"--count", "3 ", "p"} << "got \"3 \"";
    QTest::newRow("report without the test")
        << QStringList{"--report", "pad", "p"} << "--report: is the guided test's; give --test";
    QTest::newRow("report without its file")
        << QStringList{"--test", "p", "--report"} << "--report: needs a file";
    QTest::newRow("report given twice")
        << QStringList{"--test", "--report", "a", "--report", "b", "p"} << "given twice";
    QTest::newRow("kind without the test")
        << QStringList{"--kind", "guitar", "p"} << "--kind: is the guided test's; give --test";
    QTest::newRow("kind the table has not")
        << QStringList{"--test", "--kind", "banjo", "p"}
        << "--kind: needs one of digital, dualshock, dualshock2, unknown, analog-joystick, "
           "negcon, jogcon, mouse, konami-gun, guncon, dance-mat, guitar, multitap, config, got "
           "\"banjo\"";
    QTest::newRow("kind without its value")
        << QStringList{"--test", "p", "--kind"} << "--kind: needs one of";
    QTest::newRow("kind given twice")
        << QStringList{"--test", "--kind", "guitar", "--kind=dance-mat", "p"} << "given twice";
    QTest::newRow("test and info") << QStringList{"--test", "--info", "p"} << "one at a time";
    QTest::newRow("test with a count")
        << QStringList{"--test", "--count", "5", "p"} << "--test takes no --count";
    QTest::newRow("test with motors")
        << QStringList{"--test", "--motors", "small=on", "p"} << "--test takes no --motors";
    QTest::newRow("motors large with a plus sign")
        << QStringList{"--motors", "large=+7", "p"} << "got \"large=+7\"";
    QTest::newRow("motors large with a space")
        << QStringList{"--motors", "large= 7", "p"} << "got \"large= 7\"";
    QTest::newRow("motors, the same motor twice")
        << QStringList{"--motors", "small=on,small=off", "p"} << "got \"small=on,small=off\"";
    QTest::newRow("motors given twice")
        << QStringList{"--motors", "small=on", "--motors", "large=7", "p"}
        << "--motors: given twice";
    QTest::newRow("interval given twice")
        << QStringList{"--interval", "100", "--interval=200", "p"} << "--interval: given twice";
    QTest::newRow("count given twice")
        << QStringList{"--count", "3", "p", "--count", "3"} << "--count: given twice";
    QTest::newRow("log without its file") << QStringList{"p", "--log"} << "--log: needs a file";
    QTest::newRow("log with an empty file") << QStringList{"--log=", "p"} << "--log: needs a file";
    QTest::newRow("log given twice")
        << QStringList{"--log", "a", "--log=b", "p"} << "--log: given twice";
    QTest::newRow("a switch given twice")
        << QStringList{"--json", "--json", "p"} << "--json: given twice";
    QTest::newRow("info with json")
        << QStringList{"--info", "--json", "p"} << "--info reports and ends: it takes no --json";
    QTest::newRow("info with a count") << QStringList{"--info", "--count", "3", "p"}
                                       << "--info reports and ends: it takes no --count";
    QTest::newRow("info with an interval")
        << QStringList{"p", "--interval=100", "--info"} << "it takes no --interval";
    QTest::newRow("info with changes")
        << QStringList{"--info", "--changes", "p"} << "it takes no --changes";
    QTest::newRow("sweep with active high") << QStringList{"--sweep", "--active-high", "p"}
                                            << "--sweep reports and ends: it takes "
                                               "no --active-high";
    QTest::newRow("sweep with json")
        << QStringList{"--json", "--sweep", "p"} << "it takes no --json";
    QTest::newRow("capture without its file")
        << QStringList{"p", "--capture"} << "--capture: needs a file";
    QTest::newRow("capture with an empty file")
        << QStringList{"--capture=", "p"} << "--capture: needs a file";
    QTest::newRow("capture given twice")
        << QStringList{"--capture", "a.vcd", "--capture=b.vcd", "p"} << "--capture: given twice";
    QTest::newRow("capture and info") << QStringList{"--capture", "a.vcd", "--info", "p"}
                                      << "--capture, --info and --sweep: one at a time";
    QTest::newRow("capture with a count") << QStringList{"--capture", "a.vcd", "--count", "3", "p"}
                                          << "--capture reports and ends: it takes no --count";
    QTest::newRow("/? is no port after --")
        << QStringList{"--", "/?", "p"} << "unexpected argument \"p\"";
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

void TestCliOptions::adapterOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("help");
    QTest::addColumn<QByteArray>("what"); // the options set, in the order below
    QTest::addColumn<int>("small");       // -1: no --motors
    QTest::addColumn<int>("large");
    QTest::newRow("/? alone: Windows' help")
        << QStringList{"/?"} << true << QByteArray() << -1 << 0;
    QTest::newRow("/? with a port") << QStringList{"COM3", "/?"} << true << QByteArray() << -1 << 0;
    QTest::newRow("info") << QStringList{"--info", "p"} << false << QByteArray("info") << -1 << 0;
    QTest::newRow("sweep") << QStringList{"p", "--sweep"} << false << QByteArray("sweep") << -1
                           << 0;
    QTest::newRow("capture, with the line logged beside it")
        << QStringList{"--capture=pad.vcd", "--log", "line.log", "p"} << false
        << QByteArray("capture=pad.vcd") << -1 << 0;
    QTest::newRow("pressure, sticks, active high")
        << QStringList{"--pressure", "--sticks", "--active-high", "p"} << false
        << QByteArray("pressure sticks activeHigh") << -1 << 0;
    QTest::newRow("both motors") << QStringList{"--motors", "small=on,large=255", "p"} << false
                                 << QByteArray("motors") << 1 << 255;
    QTest::newRow("motors in the other order, joined with =")
        << QStringList{"--motors=large=0,small=off", "p"} << false << QByteArray("motors") << 0
        << 0;
    QTest::newRow("large alone: small stays off")
        << QStringList{"--motors", "large=96", "p"} << false << QByteArray("motors") << 0 << 96;
    QTest::newRow("help asked twice is still help")
        << QStringList{"-h", "--help", "p"} << true << QByteArray() << -1 << 0;
    QTest::newRow("large at its top, digits alone")
        << QStringList{"--motors", "large=255,small=off", "p"} << false << QByteArray("motors") << 0
        << 255;
    QTest::newRow("test with its report, an inverting adapter")
        << QStringList{"--test", "--report", "pad.pdf", "--active-high", "p"} << false
        << QByteArray("test report activeHigh") << -1 << 0;
    QTest::newRow("test alone") << QStringList{"p", "--test"} << false << QByteArray("test") << -1
                                << 0;
    QTest::newRow("test of a guitar") << QStringList{"--test", "--kind=guitar", "p"} << false
                                      << QByteArray("test kind=guitar") << -1 << 0;
    QTest::newRow("small alone: large stays 0")
        << QStringList{"--motors", "small=on", "--pressure", "p"} << false
        << QByteArray("pressure motors") << 1 << 0;
}

void TestCliOptions::adapterOptions()
{
    QFETCH(QStringList, args);
    QFETCH(bool, help);
    QFETCH(QByteArray, what);
    QFETCH(int, small);
    QFETCH(int, large);
    const CliOptionsOrError parsed = parseCliOptions(args);
    QVERIFY2(parsed.options, qPrintable(parsed.error));
    const CliOptions& o = *parsed.options;
    QCOMPARE(o.help, help);
    QByteArrayList set;
    if (o.info)
        set << "info";
    if (o.sweep)
        set << "sweep";
    if (!o.capturePath.isEmpty())
        set << "capture=" + o.capturePath.toUtf8();
    if (o.pressure)
        set << "pressure";
    if (o.motors)
        set << "motors";
    if (o.sticks)
        set << "sticks";
    if (o.test)
        set << "test";
    if (!o.reportPath.isEmpty())
        set << "report";
    if (!o.kindKey.isEmpty())
        set << "kind=" + o.kindKey.toUtf8();
    if (o.activeHigh)
        set << "activeHigh";
    QCOMPARE(set.join(' '), what);
    QCOMPARE(o.motors.has_value(), small >= 0);
    if (o.motors)
        QCOMPARE(*o.motors, (MotorState{small == 1, std::uint8_t(large)}));
    QCOMPARE(o.extendedRun(), o.pressure || o.motors.has_value());
}

// The help is read in a console of 80 columns, Windows' default among them.
void TestCliOptions::helpFitsEightyColumns()
{
    const QStringList lines = cliHelpText().split(u'\n');
    for (const QString& line : lines)
        QVERIFY2(line.size() <= 80, qPrintable(line));
    for (const char* option : {"--info", "--pressure", "--motors", "--sweep", "--sticks",
                               "--active-high", "/?", "--test", "--report", "--kind"})
        QVERIFY2(cliHelpText().contains(QLatin1String(option)), option);
}

QTEST_GUILESS_MAIN(TestCliOptions)
#include "tst_cli_options.moc"
