// SPDX-License-Identifier: MIT
#include "adapter_process.h"
#include "key_map.h"
#include "psxpad_version.h"
#include "report_editor.h"
#include "report_text.h"

#include <QFileInfo>
#include <QTest>

#include <csignal>

namespace
{

const QByteArray rest("\x73\x5a\xff\xff\x80\x80\x80\x80", 8);
const QByteArray noPad(8, char(0xff));
const QByteArray digitalRest("\x41\x5a\xff\xff\xff\xff\xff\xff", 8);

QByteArray withPressed(QByteArray report, Button button)
{
    const ButtonBit bit = buttonBit(button);
    report[bit.byteIndex] = char(quint8(report[bit.byteIndex]) & ~bit.mask);
    return report;
}

QByteArray withAxis(QByteArray report, int index, int value)
{
    report[index] = char(value);
    return report;
}

} // namespace

class TestAdapterSim : public QObject
{
    Q_OBJECT
private slots:
    void pollGivesThePadsState_data();
    void pollGivesThePadsState();
    void digitalPadIsSwitchedToAnalogue();
    void otherBytesAreIgnored_data();
    void otherBytesAreIgnored();
    void burstOfPollsIsAnsweredInFull_data();
    void burstOfPollsIsAnsweredInFull();
    void padThatStopsAnsweringGives255s();
    void endsCleanly_data();
    void endsCleanly();
    void missingFirmwareIsReported();
    void aLiveNameIsRefusedAndAStaleOneTakenOver();
    void helpAndVersion();
};

void TestAdapterSim::pollGivesThePadsState_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("at rest") << QStringList{} << QByteArray() << rest;
    for (int i = 0; i < buttonCount; ++i) {
        const Button button = Button(i);
        QTest::addRow("%s alone", buttonName(button))
            << QStringList{} << keyForButton(button) << withPressed(rest, button);
    }
    // Eight steps of 16 from the centre reach either end.
    const struct {
        const char* name;
        char key;
        int index;
        int value;
    } sticks[] = {
        {"right stick left", 'j', 4, 0}, {"right stick right", 'l', 4, 255},
        {"right stick up", 'i', 5, 0},   {"right stick down", 'k', 5, 255},
        {"left stick left", 'a', 6, 0},  {"left stick right", 'd', 6, 255},
        {"left stick up", 'w', 7, 0},    {"left stick down", 's', 7, 255},
    };
    for (const auto& stick : sticks) {
        QTest::newRow(stick.name) << QStringList{} << QByteArray(8, stick.key)
                                  << withAxis(rest, stick.index, stick.value);
    }
    QTest::newRow("every button and both sticks at once")
        << QStringList{} << QByteArray("vfhb\x1b[A\x1b[C\x1b[B\x1b[D20", 18) + "19toxq" + "aaw"
        << QByteArray("\x73\x5a\x00\x00\x80\x80\x60\x70", 8);
    QTest::newRow("a starting report's ID and status come from the pad, not the report")
        << QStringList{"--report", "1,2,3,4,5,6,7,8"} << QByteArray()
        << QByteArray("\x73\x5a\x03\x04\x05\x06\x07\x08", 8);
    QTest::newRow("no pad: DATA stays high") << QStringList{"--no-pad"} << QByteArray() << noPad;
    QTest::newRow("no pad, whatever the keys did")
        << QStringList{"--no-pad"} << QByteArray("xaaaa") << noPad;
    QTest::newRow("a pad without analogue mode stays digital")
        << QStringList{"--digital-only"} << QByteArray("t")
        << QByteArray("\x41\x5a\xff\xef\xff\xff\xff\xff", 8);
}

void TestAdapterSim::pollGivesThePadsState()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, keys);
    QFETCH(QByteArray, answer);

    AdapterProcess adapter;
    QVERIFY(adapter.start(arguments));
    if (!keys.isEmpty()) {
        // Each read of keys that changes the pad prints its report; polls after the last one
        // must carry every key.
        QByteArray report = rest;
        const std::optional<QByteArray> start =
            arguments.contains("--report") ? parseReport(arguments.last()) : std::nullopt;
        if (start)
            report = *start;
        KeyDecoder decoder;
        for (const QByteArray& key : decoder.feed(keys))
            applyKey(report, key, report);
        QVERIFY(adapter.keys(keys));
        QVERIFY2(adapter.waitForReport(formatReport(report).toLatin1()),
                 adapter.errors().constData());
    }
    QCOMPARE(adapter.poll(), answer);
    QCOMPARE(adapter.poll(), answer);
}

void TestAdapterSim::digitalPadIsSwitchedToAnalogue()
{
    AdapterProcess adapter;
    QVERIFY(adapter.start({"--report", "115,90,254,255,1,2,3,4"}));
    QCOMPARE(adapter.poll(), QByteArray("\x73\x5a\xfe\xff\x01\x02\x03\x04", 8));

    // The pad resets itself into digital mode: the poll that finds it so carries the digital
    // answer, and the firmware switches it back before the next one.
    QVERIFY(adapter.keys("m"));
    QVERIFY(adapter.waitForMessage("pad digital"));
    QCOMPARE(adapter.poll(), QByteArray("\x41\x5a\xfe\xff\xff\xff\xff\xff", 8));
    // Once at start, once now.
    QVERIFY(adapter.waitForErrors(
        [](const QByteArray& all) { return all.count("pad analogue\n") == 2; }));
    QCOMPARE(adapter.poll(), QByteArray("\x73\x5a\xfe\xff\x01\x02\x03\x04", 8));
}

void TestAdapterSim::otherBytesAreIgnored_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("nul") << QByteArray(1, '\0');
    QTest::newRow("the characters around 1") << QByteArray("02");
    QTest::newRow("0x31 with the top bit set") << QByteArray("\xb1");
    QTest::newRow("0xFF") << QByteArray("\xff");
    QTest::newRow("text") << QByteArray("hello, adapter\r\n");
    QTest::newRow("every value but 0x31") << [] {
        QByteArray all;
        for (int value = 0; value < 256; ++value) {
            if (value != 0x31)
                all.append(char(value));
        }
        return all;
    }();
}

void TestAdapterSim::otherBytesAreIgnored()
{
    QFETCH(QByteArray, bytes);
    AdapterProcess adapter;
    QVERIFY(adapter.start({}));
    QVERIFY(adapter.device().send(bytes));
    // 255 bytes take 49 ms on the line; the firmware has had them all well before this ends.
    QCOMPARE(adapter.strayBytes(150), QByteArray());
    QCOMPARE(adapter.poll(), rest);
    QCOMPARE(adapter.strayBytes(), QByteArray());
}

void TestAdapterSim::burstOfPollsIsAnsweredInFull_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("10") << 10;
    // Answers go out more slowly than polls come in, so a long burst fills the receive buffer
    // well past its middle; 64 is its size.
    QTest::newRow("64") << 64;
}

void TestAdapterSim::burstOfPollsIsAnsweredInFull()
{
    QFETCH(int, count);
    AdapterProcess adapter;
    QVERIFY(adapter.start({"--report", "115,90,127,191,9,8,7,6"}));
    const QByteArray answer("\x73\x5a\x7f\xbf\x09\x08\x07\x06", 8);
    const QByteArray got = adapter.poll(count);
    QCOMPARE(got.size(), 8 * count);
    for (int i = 0; i < count; ++i)
        QCOMPARE(got.mid(8 * i, 8), answer);
    QCOMPARE(adapter.strayBytes(), QByteArray());
}

void TestAdapterSim::padThatStopsAnsweringGives255s()
{
    AdapterProcess adapter;
    QVERIFY(adapter.start({}));
    QCOMPARE(adapter.poll(), rest);

    QVERIFY(adapter.keys("p"));
    QVERIFY(adapter.waitForMessage("pad unplugged"));
    QCOMPARE(adapter.poll(), noPad);
    QCOMPARE(adapter.poll(3), noPad + noPad + noPad);

    // Plugged in again, the pad comes up digital and is switched once more.
    QVERIFY(adapter.keys("p"));
    QVERIFY(adapter.waitForMessage("pad plugged in"));
    QCOMPARE(adapter.poll(), digitalRest);
    QCOMPARE(adapter.poll(), rest);
}

void TestAdapterSim::endsCleanly_data()
{
    QTest::addColumn<int>("signalNumber"); // 0: Ctrl-D on its input
    QTest::newRow("Ctrl-D") << 0;
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestAdapterSim::endsCleanly()
{
    QFETCH(int, signalNumber);
    AdapterProcess adapter;
    QVERIFY(adapter.start({}));
    QCOMPARE(adapter.port(), adapter.folder() + "/psxpad-adapter0");
    QVERIFY(QFileInfo(adapter.port()).isSymLink());
    QCOMPARE(adapter.poll(), rest);
    // While a client holds the port and a poll is on its way.
    QVERIFY(adapter.device().send("1"));

    if (signalNumber == 0)
        QVERIFY(adapter.keys("\x04"));
    else
        ::kill(pid_t(adapter.process().processId()), signalNumber);
    QVERIFY(adapter.process().waitForFinished(AdapterProcess::waitMs));
    QCOMPARE(adapter.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(adapter.process().exitCode(), 0);
    QVERIFY(!QFileInfo(adapter.port()).isSymLink());
}

void TestAdapterSim::missingFirmwareIsReported()
{
    AdapterProcess adapter;
    QVERIFY(!adapter.start({"--firmware", adapter.folder() + "/none.elf"}, false));
    QTRY_COMPARE_WITH_TIMEOUT(adapter.process().state(), QProcess::NotRunning,
                              AdapterProcess::waitMs);
    QCOMPARE(adapter.process().exitCode(), 1);
    QVERIFY2(adapter.errors().contains("none.elf"), adapter.errors().constData());
    QVERIFY(!QFileInfo::exists(adapter.folder() + "/psxpad-adapter0"));
}

// The same liveness rules as the simulated controller's: two programs behind one port would
// each take half of the polls, and a killed one must not keep its name from a new one.
void TestAdapterSim::aLiveNameIsRefusedAndAStaleOneTakenOver()
{
    AdapterProcess first;
    QVERIFY(first.start({}, false));
    const QString target = QFileInfo(first.port()).symLinkTarget();

    QProcess second;
    second.start(QStringLiteral(PSXPAD_ADAPTER_SIM_EXE), {"--folder", first.folder()});
    QVERIFY(second.waitForFinished(AdapterProcess::waitMs));
    QCOMPARE(second.exitCode(), 1);
    QCOMPARE(second.readAllStandardOutput(), QByteArray());
    const QByteArray why = second.readAllStandardError();
    QVERIFY2(why.contains("in use"), why.constData());
    QCOMPARE(QFileInfo(first.port()).symLinkTarget(), target);

    first.process().kill(); // no clean-up: the link and its lock file stay behind
    QVERIFY(first.process().waitForFinished(AdapterProcess::waitMs));
    QVERIFY(QFileInfo(first.port()).isSymLink());

    QProcess third;
    third.start(QStringLiteral(PSXPAD_ADAPTER_SIM_EXE), {"--folder", first.folder()});
    QVERIFY(third.waitForStarted(AdapterProcess::waitMs));
    QTRY_VERIFY_WITH_TIMEOUT(third.canReadLine(), AdapterProcess::waitMs);
    QCOMPARE(QString::fromLocal8Bit(third.readLine()).trimmed(), first.port());
    QVERIFY(QFileInfo(first.port()).symLinkTarget().startsWith(QStringLiteral("/dev/pts/")));
    third.terminate();
    QVERIFY(third.waitForFinished(AdapterProcess::waitMs));
    QCOMPARE(third.exitCode(), 0);
}

void TestAdapterSim::helpAndVersion()
{
    QProcess version;
    version.start(QStringLiteral(PSXPAD_ADAPTER_SIM_EXE), {"--version"});
    QVERIFY(version.waitForFinished(AdapterProcess::waitMs));
    QCOMPARE(version.exitCode(), 0);
    QCOMPARE(version.readAllStandardOutput().trimmed(),
             QByteArray("psxpad-adapter-sim " PSXPAD_VERSION));

    QProcess help;
    help.start(QStringLiteral(PSXPAD_ADAPTER_SIM_EXE), {"--help"});
    QVERIFY(help.waitForFinished(AdapterProcess::waitMs));
    QCOMPARE(help.exitCode(), 0);
    const QByteArray text = help.readAllStandardOutput();
    for (const char* expected :
         {"--firmware", "--no-pad", "--digital-only", "--report", "unplug the pad", "Ctrl-D"})
        QVERIFY2(text.contains(expected), expected);

    QProcess wrong;
    wrong.start(QStringLiteral(PSXPAD_ADAPTER_SIM_EXE), {"--bogus"});
    QVERIFY(wrong.waitForFinished(AdapterProcess::waitMs));
    QCOMPARE(wrong.exitCode(), 2);
    QCOMPARE(wrong.readAllStandardOutput(), QByteArray());
    const QByteArray why = wrong.readAllStandardError();
    QVERIFY2(why.contains("bogus") && why.contains("Usage:"), why.constData());
}

QTEST_GUILESS_MAIN(TestAdapterSim)
#include "tst_adapter_sim.moc"
