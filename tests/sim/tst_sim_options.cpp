// SPDX-License-Identifier: MIT
#include "sim_options.h"

#include <QTest>

#include <functional>

Q_DECLARE_METATYPE(SimOptions)

namespace
{

// The defaults with one change: a row says only what its arguments should alter.
SimOptions with(const std::function<void(SimOptions&)>& change)
{
    SimOptions o;
    change(o);
    return o;
}

// Field by field, so a failure names what differs.
void compareOptions(const SimOptions& got, const SimOptions& want)
{
    QCOMPARE(got.report, want.report);
    QCOMPARE(got.splitSizes, want.splitSizes);
    QCOMPARE(got.gapMs, want.gapMs);
    QCOMPARE(got.strayCount, want.strayCount);
    QCOMPARE(got.strayOnceCount, want.strayOnceCount);
    QCOMPARE(got.strayByte, want.strayByte);
    QCOMPARE(got.silent, want.silent);
    QCOMPARE(got.flood, want.flood);
    QCOMPARE(got.floodRate, want.floodRate);
    QCOMPARE(got.floodBlockUs, want.floodBlockUs);
    QCOMPARE(got.hangupAfter, want.hangupAfter);
    QCOMPARE(got.reannounceMs, want.reannounceMs);
    QCOMPARE(got.name, want.name);
    QCOMPARE(got.folder, want.folder);
    QCOMPARE(got.logPath, want.logPath);
    QCOMPARE(got.help, want.help);
    QCOMPARE(got.version, want.version);
}

} // namespace

class TestSimOptions : public QObject
{
    Q_OBJECT
private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void helpNamesEveryFlag();
};

void TestSimOptions::accepted_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<SimOptions>("expected");
    using L = QStringList;
    QTest::newRow("nothing: an analogue pad at rest") << L{} << SimOptions{};
    QTest::newRow("report") << L{"--report", "1,2,3,4,5,6,7,8"} << with([](SimOptions& o) {
        o.report = "\x01\x02\x03\x04\x05\x06\x07\x08";
    });
    QTest::newRow("report with =")
        << L{"--report=0,0,0,0,0,0,0,255"}
        << with([](SimOptions& o) { o.report = QByteArray(7, '\0') + '\xff'; });
    QTest::newRow("split") << L{"--split", "3,5"} << with([](SimOptions& o) {
        o.splitSizes = {3, 5};
    });
    QTest::newRow("split with gap")
        << L{"--split", "1,1", "--gap-ms", "5"} << with([](SimOptions& o) {
               o.splitSizes = {1, 1};
               o.gapMs = 5;
           });
    QTest::newRow("gap at its limit")
        << L{"--split", "4", "--gap-ms", "10000"} << with([](SimOptions& o) {
               o.splitSizes = {4};
               o.gapMs = 10000;
           });
    QTest::newRow("stray") << L{"--stray", "2"} << with([](SimOptions& o) { o.strayCount = 2; });
    QTest::newRow("stray zero") << L{"--stray", "0"} << SimOptions{};
    QTest::newRow("stray at its limit")
        << L{"--stray", "4096"} << with([](SimOptions& o) { o.strayCount = 4096; });
    QTest::newRow("stray once") << L{"--stray-once", "1"}
                                << with([](SimOptions& o) { o.strayOnceCount = 1; });
    QTest::newRow("stray once and every time")
        << L{"--stray-once", "3", "--stray", "1"} << with([](SimOptions& o) {
               o.strayOnceCount = 3;
               o.strayCount = 1;
           });
    QTest::newRow("a stray byte, then answers byte by byte")
        << L{"--stray-once", "1", "--split", "1,1,1,1,1,1,1,1", "--gap-ms", "5"}
        << with([](SimOptions& o) {
               o.strayOnceCount = 1;
               o.splitSizes = QList<int>(8, 1);
               o.gapMs = 5;
           });
    QTest::newRow("silent") << L{"--silent"} << with([](SimOptions& o) { o.silent = true; });
    QTest::newRow("flood") << L{"--flood"} << with([](SimOptions& o) { o.flood = true; });
    QTest::newRow("flood at the line's rate")
        << L{"--flood", "--flood-rate", "5760"} << with([](SimOptions& o) {
               o.flood = true;
               o.floodRate = 5760;
           });
    QTest::newRow("flood at a rate in 1 ms blocks")
        << L{"--flood-block-us", "1000", "--flood", "--flood-rate", "5760"}
        << with([](SimOptions& o) {
               o.flood = true;
               o.floodRate = 5760;
               o.floodBlockUs = 1000;
           });
    QTest::newRow("hang up") << L{"--hangup-after", "3"}
                             << with([](SimOptions& o) { o.hangupAfter = 3; });
    QTest::newRow("hang up and come back")
        << L{"--hangup-after", "2", "--reannounce-ms", "50"} << with([](SimOptions& o) {
               o.hangupAfter = 2;
               o.reannounceMs = 50;
           });
    QTest::newRow("come back at once")
        << L{"--reannounce-ms", "0", "--hangup-after", "1"} << with([](SimOptions& o) {
               o.hangupAfter = 1;
               o.reannounceMs = 0;
           });
    QTest::newRow("log") << L{"--log", "/tmp/polls.log"}
                         << with([](SimOptions& o) { o.logPath = "/tmp/polls.log"; });
    QTest::newRow("name and folder")
        << L{"--name", "pad", "--folder", "/tmp/ports"} << with([](SimOptions& o) {
               o.name = "pad";
               o.folder = "/tmp/ports";
           });
    QTest::newRow("the last of a repeated flag")
        << L{"--stray", "1", "--stray", "2"} << with([](SimOptions& o) { o.strayCount = 2; });
    QTest::newRow("help") << L{"--help"} << with([](SimOptions& o) { o.help = true; });
    QTest::newRow("-h") << L{"-h"} << with([](SimOptions& o) { o.help = true; });
    QTest::newRow("version") << L{"--version"} << with([](SimOptions& o) { o.version = true; });
    QTest::newRow("-v") << L{"-v"} << with([](SimOptions& o) { o.version = true; });
    // Someone asking for help with a half-written command line wants the help.
    QTest::newRow("help despite a conflict")
        << L{"--silent", "--flood", "--help"}
        << with([](SimOptions& o) { o.silent = o.flood = o.help = true; });
}

void TestSimOptions::accepted()
{
    QFETCH(QStringList, args);
    QFETCH(SimOptions, expected);
    const SimOptionsOrError parsed = parseSimOptions(args);
    QVERIFY2(parsed.options, qPrintable(parsed.error));
    QCOMPARE(parsed.error, QString());
    compareOptions(*parsed.options, expected);
}

void TestSimOptions::refused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>(
        "error"); // the whole message when it ends with no "...", else its start
    using L = QStringList;
    QTest::newRow("unknown option") << L{"--bogus"} << R"(unknown option "--bogus")";
    QTest::newRow("unknown option with a value") << L{"--bogus=1"} << R"(unknown option "--bogus")";
    QTest::newRow("unknown short option") << L{"-x"} << R"(unknown option "-x")";
    QTest::newRow("missing value after others")
        << L{"--stray", "1", "--log"} << "--log: needs a value";
    QTest::newRow("value on a short switch") << L{"-h=1"} << "--help: takes no value";
    QTest::newRow("a word, not an option") << L{"extra"} << R"(unexpected argument "extra")";
    QTest::newRow("missing value") << L{"--report"} << "--report: needs a value";
    QTest::newRow("value on a switch") << L{"--silent=1"} << "--silent: takes no value";

    QTest::newRow("short report") << L{"--report", "1,2,3"}
                                  << "--report: a report has 8 bytes, got 3";
    QTest::newRow("report byte too big")
        << L{"--report", "1,2,3,4,5,6,7,300"} << "--report: byte out of range 0..255: 300";
    QTest::newRow("report not decimal")
        << L{"--report", "1,2,3,4,5,6,7,0x8"} << R"(--report: not a decimal byte: "0x8")";
    QTest::newRow("zero split") << L{"--split", "0"} << R"(--split: not a positive size: "0")";
    QTest::newRow("empty split") << L{"--split", ""} << R"(--split: not a positive size: "")";
    QTest::newRow("split with a word")
        << L{"--split", "3,x"} << R"(--split: not a positive size: "x")";

    const auto count = [](const char* flag, int max, const char* got) {
        return QStringLiteral("--%1: needs a whole number from 0 to %2, got \"%3\"")
            .arg(QLatin1String(flag))
            .arg(max)
            .arg(QLatin1String(got));
    };
    QTest::newRow("negative gap") << L{"--split", "1", "--gap-ms", "-1"}
                                  << count("gap-ms", 10000, "-1");
    QTest::newRow("gap too long") << L{"--split", "1", "--gap-ms", "10001"}
                                  << count("gap-ms", 10000, "10001");
    QTest::newRow("gap with a unit")
        << L{"--split", "1", "--gap-ms", "5ms"} << count("gap-ms", 10000, "5ms");
    QTest::newRow("negative stray") << L{"--stray", "-1"} << count("stray", 4096, "-1");
    QTest::newRow("stray past its limit") << L{"--stray", "4097"} << count("stray", 4096, "4097");
    QTest::newRow("stray past an int")
        << L{"--stray", "99999999999"} << count("stray", 4096, "99999999999");
    QTest::newRow("negative stray once")
        << L{"--stray-once", "-1"} << count("stray-once", 4096, "-1");
    QTest::newRow("stray once not a number")
        << L{"--stray-once", "one"} << count("stray-once", 4096, "one");
    QTest::newRow("negative hang-up count")
        << L{"--hangup-after", "-1"} << count("hangup-after", 2147483647, "-1");
    QTest::newRow("negative come-back time") << L{"--hangup-after", "1", "--reannounce-ms", "-5"}
                                             << count("reannounce-ms", 600000, "-5");
    QTest::newRow("name with a slash")
        << L{"--name", "a/b"} << R"(--name: needs a plain file name, got "a/b")";
    QTest::newRow("name ..") << L{"--name", ".."} << R"(--name: needs a plain file name, got "..")";
    QTest::newRow("empty name") << L{"--name", ""} << R"(--name: needs a plain file name, got "")";
    QTest::newRow("empty log") << L{"--log", ""} << "--log: needs a file name";
    QTest::newRow("empty folder") << L{"--folder", ""} << "--folder: needs a folder";

    QTest::newRow("silent and flood")
        << L{"--silent", "--flood"} << "--silent and --flood exclude each other";
    QTest::newRow("stray while silent")
        << L{"--silent", "--stray", "1"} << "--stray shapes answers, which --silent never sends";
    QTest::newRow("split while flooding")
        << L{"--flood", "--split", "3"} << "--split shapes answers, which --flood never sends";
    QTest::newRow("stray once while flooding")
        << L{"--stray-once", "1", "--flood"}
        << "--stray-once shapes answers, which --flood never sends";
    QTest::newRow("gap without split") << L{"--gap-ms", "5"} << "--gap-ms needs --split...";
    QTest::newRow("rate without a flood")
        << L{"--flood-rate", "5760"} << "--flood-rate needs --flood...";
    QTest::newRow("blocks at full speed")
        << L{"--flood", "--flood-block-us", "1000"} << "--flood-block-us needs --flood-rate...";
    QTest::newRow("zero rate")
        << L{"--flood", "--flood-rate", "0"}
        << R"(--flood-rate: needs a whole number from 1 to 10000000, got "0")";
    QTest::newRow("zero block")
        << L{"--flood", "--flood-rate", "100", "--flood-block-us", "0"}
        << R"(--flood-block-us: needs a whole number from 1 to 1000000, got "0")";
    QTest::newRow("come back without a hang-up")
        << L{"--reannounce-ms", "50"} << "--reannounce-ms needs --hangup-after...";
    QTest::newRow("come back, hang-up never") << L{"--reannounce-ms", "50", "--hangup-after", "0"}
                                              << "--reannounce-ms needs --hangup-after...";
    // A bad value is reported even where the flags would conflict as well.
    QTest::newRow("bad value before conflict")
        << L{"--silent", "--flood", "--stray", "x"} << count("stray", 4096, "x");
}

void TestSimOptions::refused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    const SimOptionsOrError parsed = parseSimOptions(args);
    QVERIFY2(!parsed.options, qPrintable(args.join(u' ')));
    if (error.endsWith(QLatin1String("...")))
        QVERIFY2(parsed.error.startsWith(error.chopped(3)), qPrintable(parsed.error));
    else
        QCOMPARE(parsed.error, error);
}

void TestSimOptions::helpNamesEveryFlag()
{
    const QString help = simHelpText();
    QVERIFY(help.startsWith(simUsage() + u'\n'));
    for (const char* flag :
         {"--report B1,...,B8", "--split N,N,...", "--gap-ms MS", "--stray N", "--stray-once N",
          "--silent", "--flood", "--flood-rate BYTES", "--flood-block-us US", "--hangup-after N",
          "--reannounce-ms MS", "--log FILE", "--name NAME", "--folder DIR", "-h, --help",
          "-v, --version"})
        QVERIFY2(help.contains(QLatin1String(flag)), flag);
    QVERIFY(help.contains(QLatin1String("Keys")));
}

QTEST_APPLESS_MAIN(TestSimOptions)
#include "tst_sim_options.moc"
