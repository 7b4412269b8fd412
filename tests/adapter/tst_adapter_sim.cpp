// SPDX-License-Identifier: MIT
#include "adapter_process.h"
#include "key_map.h"
#include "psxpad_version.h"
#include "report_editor.h"
#include "report_text.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace
{

const QByteArray kRest("\x73\x5a\xff\xff\x80\x80\x80\x80", 8);
const QByteArray kNoPad(8, char(0xff));
const QByteArray kDigitalRest("\x41\x5a\xff\xff\xff\xff\xff\xff", 8);
// A 3.3 V Pro Mini's build on its own clock: its line runs at 58,823.5 baud, +2.12 %.
const QStringList kEightMegahertzBoard{"--firmware", PSXPAD_FIRMWARE_BUILT_FOR_8_MHZ, "--clock",
                                       "8000000"};

QByteArray withPressed(QByteArray report, PadButton button)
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
    void firmwareWithWrongBusSettingsIsStopped_data();
    void firmwareWithWrongBusSettingsIsStopped();
    void aLiveNameIsRefusedAndAStaleOneTakenOver();
    void helpAndVersion();
    void clockOutOfRangeIsAUsageError_data();
    void clockOutOfRangeIsAUsageError();
    void bootLoaderOptionsAreChecked_data();
    void bootLoaderOptionsAreChecked();
    void padOptionsOutOfRangeAreUsageErrors_data();
    void padOptionsOutOfRangeAreUsageErrors();
};

void TestAdapterSim::pollGivesThePadsState_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("at rest") << QStringList{} << QByteArray() << kRest;
    for (int i = 0; i < kPadButtonCount; ++i) {
        const PadButton button = PadButton(i);
        QTest::addRow("%s alone", buttonName(button))
            << QStringList{} << keyForButton(button) << withPressed(kRest, button);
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
                                  << withAxis(kRest, stick.index, stick.value);
    }
    QTest::newRow("every button and both sticks at once")
        << QStringList{} << QByteArray("vfhb\x1b[A\x1b[C\x1b[B\x1b[D20", 18) + "19toxq" + "aaw"
        << QByteArray("\x73\x5a\x00\x00\x80\x80\x60\x70", 8);
    QTest::newRow("a starting report's ID and status come from the pad, not the report")
        << QStringList{"--report", "1,2,3,4,5,6,7,8"} << QByteArray()
        << QByteArray("\x73\x5a\x03\x04\x05\x06\x07\x08", 8);
    QTest::newRow("no pad: DATA stays high") << QStringList{"--no-pad"} << QByteArray() << kNoPad;
    QTest::newRow("no pad, whatever the keys did")
        << QStringList{"--no-pad"} << QByteArray("xaaaa") << kNoPad;
    QTest::newRow("the 8 MHz build on an 8 MHz board")
        << kEightMegahertzBoard << QByteArray("t") << withPressed(kRest, PadButton::Triangle);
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
        QByteArray report = kRest;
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
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("nul") << QStringList{} << QByteArray(1, '\0');
    QTest::newRow("the characters around 1") << QStringList{} << QByteArray("02");
    QTest::newRow("0x31 with the top bit set") << QStringList{} << QByteArray("\xb1");
    QTest::newRow("0xFF") << QStringList{} << QByteArray("\xff");
    QTest::newRow("text") << QStringList{} << QByteArray("hello, you\r\n");
    // An adapter that speaks only the poll ignores everything else.
    QTest::newRow("every value but 0x31, to the seed-only build")
        << QStringList{"--firmware", PSXPAD_FIRMWARE_SEED_ONLY} << [] {
               QByteArray all;
               for (int value = 0; value < 256; ++value) {
                   if (value != 0x31)
                       all.append(char(value));
               }
               return all;
           }();
    // The extended commands' bytes start requests of their own.
    QTest::newRow("every value but 0x31 and the commands' bytes") << QStringList{} << [] {
        const QByteArray commands("1?PIMRBKkTCptimr");
        QByteArray all;
        for (int value = 0; value < 256; ++value) {
            if (!commands.contains(char(value)))
                all.append(char(value));
        }
        return all;
    }();
}

void TestAdapterSim::otherBytesAreIgnored()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, bytes);
    AdapterProcess adapter;
    QVERIFY(adapter.start(arguments));
    QVERIFY(adapter.device().send(bytes));
    // 255 bytes take 49 ms on the line; the firmware has had them all well before this ends.
    QCOMPARE(adapter.strayBytes(150), QByteArray());
    QCOMPARE(adapter.poll(), kRest);
    QCOMPARE(adapter.strayBytes(), QByteArray());
}

void TestAdapterSim::burstOfPollsIsAnsweredInFull_data()
{
    QTest::addColumn<QStringList>("board");
    QTest::addColumn<int>("count");
    QTest::newRow("10") << QStringList{} << 10;
    // Answers go out more slowly than polls come in, so a long burst fills the receive buffer
    // well past its middle; 64 is its size.
    QTest::newRow("64") << QStringList{} << 64;
    QTest::newRow("64, the 8 MHz build on an 8 MHz board") << kEightMegahertzBoard << 64;
}

void TestAdapterSim::burstOfPollsIsAnsweredInFull()
{
    QFETCH(QStringList, board);
    QFETCH(int, count);
    AdapterProcess adapter;
    QVERIFY(adapter.start(board + QStringList{"--report", "115,90,127,191,9,8,7,6"}));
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
    QCOMPARE(adapter.poll(), kRest);

    QVERIFY(adapter.keys("p"));
    QVERIFY(adapter.waitForMessage("pad unplugged"));
    QCOMPARE(adapter.poll(), kNoPad);
    QCOMPARE(adapter.poll(3), kNoPad + kNoPad + kNoPad);

    // Plugged in again, the pad comes up digital and is switched once more.
    QVERIFY(adapter.keys("p"));
    QVERIFY(adapter.waitForMessage("pad plugged in"));
    QCOMPARE(adapter.poll(), kDigitalRest);
    QCOMPARE(adapter.poll(), kRest);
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
    QCOMPARE(adapter.poll(), kRest);
    // While a client holds the port and a poll is on its way.
    QVERIFY(adapter.device().send("1"));

    if (signalNumber == 0)
        QVERIFY(adapter.keys("\x04"));
    else
        ::kill(pid_t(adapter.process().processId()), signalNumber);
    QVERIFY(adapter.process().waitForFinished(AdapterProcess::kWaitMs));
    QCOMPARE(adapter.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(adapter.process().exitCode(), 0);
    QVERIFY(!QFileInfo(adapter.port()).isSymLink());
}

void TestAdapterSim::missingFirmwareIsReported()
{
    AdapterProcess adapter;
    QVERIFY(!adapter.start({"--firmware", adapter.folder() + "/none.elf"}, false));
    QTRY_COMPARE_WITH_TIMEOUT(adapter.process().state(), QProcess::NotRunning,
                              AdapterProcess::kWaitMs);
    QCOMPARE(adapter.process().exitCode(), 1);
    QVERIFY2(adapter.errors().contains("none.elf"), adapter.errors().constData());
    QVERIFY(!QFileInfo::exists(adapter.folder() + "/psxpad-adapter0"));
}

// simavr carries SPI and UART bytes whatever the registers say; the board checks them at each
// byte, so a firmware that no real pad or host could talk to fails here instead of passing.
void TestAdapterSim::firmwareWithWrongBusSettingsIsStopped_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<QByteArray>("reason");
    // The SPI is first used when the firmware switches the pad to analogue at start, the line
    // when the first poll arrives.
    QTest::newRow("SPI mode 2: CPHA cleared")
        << QStringLiteral(PSXPAD_FIRMWARE_CPHA_CLEARED)
        << QByteArray("the SPI is in mode 2 (CPOL 1, CPHA 0); the pad needs mode 3");
    QTest::newRow("most significant bit first: DORD cleared")
        << QStringLiteral(PSXPAD_FIRMWARE_DORD_CLEARED)
        << QByteArray("the SPI sends the most significant bit first (DORD clear)");
    QTest::newRow("built for an 8 MHz board, run on a 16 MHz one")
        << QStringLiteral(PSXPAD_FIRMWARE_BUILT_FOR_8_MHZ)
        << QByteArray("UART0 runs at 117647.1 baud (U2X 1, UBRR 16 at 16 MHz)");
}

void TestAdapterSim::firmwareWithWrongBusSettingsIsStopped()
{
    QFETCH(QString, firmware);
    QFETCH(QByteArray, reason);
    AdapterProcess adapter;
    QVERIFY(adapter.start({"--firmware", firmware}, false));
    // A board that stopped at start has withdrawn its port already.
    if (adapter.device().open(adapter.port()))
        QVERIFY(adapter.device().send("1"));
    QVERIFY(adapter.process().waitForFinished(AdapterProcess::kWaitMs));
    QCOMPARE(adapter.process().exitCode(), 1);
    QVERIFY2(adapter.errors().contains("psxpad-adapter-sim: " + reason),
             adapter.errors().constData());
    QCOMPARE(adapter.strayBytes(), QByteArray());
    QVERIFY(!QFileInfo(adapter.port()).isSymLink());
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
    QVERIFY(second.waitForFinished(AdapterProcess::kWaitMs));
    QCOMPARE(second.exitCode(), 1);
    QCOMPARE(second.readAllStandardOutput(), QByteArray());
    const QByteArray why = second.readAllStandardError();
    QVERIFY2(why.contains("in use"), why.constData());
    QCOMPARE(QFileInfo(first.port()).symLinkTarget(), target);

    first.process().kill(); // no clean-up: the link and its lock file stay behind
    QVERIFY(first.process().waitForFinished(AdapterProcess::kWaitMs));
    QVERIFY(QFileInfo(first.port()).isSymLink());

    QProcess third;
    third.start(QStringLiteral(PSXPAD_ADAPTER_SIM_EXE), {"--folder", first.folder()});
    QVERIFY(third.waitForStarted(AdapterProcess::kWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(third.canReadLine(), AdapterProcess::kWaitMs);
    QCOMPARE(QString::fromLocal8Bit(third.readLine()).trimmed(), first.port());
    QVERIFY(QFileInfo(first.port()).symLinkTarget().startsWith(QStringLiteral("/dev/pts/")));
    third.terminate();
    QVERIFY(third.waitForFinished(AdapterProcess::kWaitMs));
    QCOMPARE(third.exitCode(), 0);
}

void TestAdapterSim::helpAndVersion()
{
    QProcess version;
    version.start(QStringLiteral(PSXPAD_ADAPTER_SIM_EXE), {"--version"});
    QVERIFY(version.waitForFinished(AdapterProcess::kWaitMs));
    QCOMPARE(version.exitCode(), 0);
    QCOMPARE(version.readAllStandardOutput().trimmed(),
             QByteArray("psxpad-adapter-sim " PSXPAD_VERSION));

    QProcess help;
    help.start(QStringLiteral(PSXPAD_ADAPTER_SIM_EXE), {"--help"});
    QVERIFY(help.waitForFinished(AdapterProcess::kWaitMs));
    QCOMPARE(help.exitCode(), 0);
    const QByteArray text = help.readAllStandardOutput();
    for (const char* expected :
         {"--firmware", "--clock", "--no-pad", "--digital-only", "--report", "--bootloader",
          "--erased", "unplug the pad", "Ctrl-D", "--pad", "--pressure", "--max-clock", "--fault",
          "Analog button", "pressure 1, 64, 128 or 255"})
        QVERIFY2(text.contains(expected), expected);

    QProcess wrong;
    wrong.start(QStringLiteral(PSXPAD_ADAPTER_SIM_EXE), {"--bogus"});
    QVERIFY(wrong.waitForFinished(AdapterProcess::kWaitMs));
    QCOMPARE(wrong.exitCode(), 2);
    QCOMPARE(wrong.readAllStandardOutput(), QByteArray());
    const QByteArray why = wrong.readAllStandardError();
    QVERIFY2(why.contains("bogus") && why.contains("Usage:"), why.constData());
}

void TestAdapterSim::clockOutOfRangeIsAUsageError_data()
{
    QTest::addColumn<QString>("clock");
    QTest::newRow("below 1 MHz") << "999999";
    QTest::newRow("above the chip's 20 MHz") << "20000001";
    QTest::newRow("not a number") << "8MHz";
    QTest::newRow("empty") << "";
}

void TestAdapterSim::clockOutOfRangeIsAUsageError()
{
    QFETCH(QString, clock);
    QProcess adapter;
    adapter.start(QStringLiteral(PSXPAD_ADAPTER_SIM_EXE), {"--clock", clock});
    QVERIFY(adapter.waitForFinished(AdapterProcess::kWaitMs));
    QCOMPARE(adapter.exitCode(), 2);
    QCOMPARE(adapter.readAllStandardOutput(), QByteArray());
    const QByteArray why = adapter.readAllStandardError();
    QVERIFY2(why.contains("--clock needs a whole number of Hz from 1000000 to 20000000"),
             why.constData());
}

void TestAdapterSim::bootLoaderOptionsAreChecked_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("fileText"); // written to the file that {file} names
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("why");

    const QByteArray usage("--erased needs --bootloader, and no --firmware");
    QTest::newRow("--erased alone") << QStringList{"--erased"} << QByteArray() << 2 << usage;
    QTest::newRow("--erased with a firmware")
        << QStringList{"--bootloader", "{file}", "--erased", "--firmware", "x.elf"} << QByteArray()
        << 2 << usage;
    QTest::newRow("a boot loader that is no file")
        << QStringList{"--bootloader", "{file}.missing"} << QByteArray() << 1
        << QByteArray("cannot read the boot loader");
    QTest::newRow("a boot loader that is not Intel hex")
        << QStringList{"--bootloader", "{file}"}
        << QByteArray("\x7f"
                      "ELF")
        << 1 << QByteArray("is not an Intel hex file: line 1: a record starts with ':'");
    // 16 bytes at 0x0100: an application's place, not a boot section's.
    QTest::newRow("an image low in the flash")
        << QStringList{"--bootloader", "{file}"}
        << QByteArray(":10010000112484B714BE81FFFDD085E08093810067\n:00000001FF\n") << 1
        << QByteArray("below the largest boot section (0x7000 to the end of the flash)");
}

void TestAdapterSim::bootLoaderOptionsAreChecked()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, fileText);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, why);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("boot.hex"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(fileText);
    out.close();
    arguments.replaceInStrings(QStringLiteral("{file}"), file);

    AdapterProcess adapter;
    QVERIFY(!adapter.start(arguments, false));
    QTRY_COMPARE_WITH_TIMEOUT(adapter.process().state(), QProcess::NotRunning,
                              AdapterProcess::kWaitMs);
    QCOMPARE(adapter.process().exitCode(), exitCode);
    QVERIFY2(adapter.errors().contains(why), adapter.errors().constData());
    QVERIFY(!QFileInfo::exists(adapter.folder() + "/psxpad-adapter0"));
}

void TestAdapterSim::padOptionsOutOfRangeAreUsageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("why");
    QTest::newRow("an unknown pad")
        << QStringList{"--pad", "dualshock3"}
        << QByteArray(
               "--pad needs one of digital, dualshock, dualshock2, unknown, analog-joystick");
    QTest::newRow("an unknown button")
        << QStringList{"--pressure", "select=3"} << QByteArray("\"select=3\" is not NAME=N");
    QTest::newRow("a pressure above 255") << QStringList{"--pressure", "cross=256"}
                                          << QByteArray("cross needs a pressure from 0 to 255");
    QTest::newRow("a button twice")
        << QStringList{"--pressure", "l1=1,r1=2,l1=3"} << QByteArray("l1 is given twice");
    QTest::newRow("no value") << QStringList{"--pressure", "up"} << QByteArray("\"up\" is not");
    QTest::newRow("a clock limit of 0")
        << QStringList{"--max-clock", "0"} << QByteArray("--max-clock needs a whole number of Hz");
    QTest::newRow("an unknown fault") << QStringList{"--fault", "loose"}
                                      << QByteArray("--fault needs drop-5a, short, no-ack or none");
}

void TestAdapterSim::padOptionsOutOfRangeAreUsageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, why);
    QProcess adapter;
    adapter.start(QStringLiteral(PSXPAD_ADAPTER_SIM_EXE), arguments);
    QVERIFY(adapter.waitForFinished(AdapterProcess::kWaitMs));
    QCOMPARE(adapter.exitCode(), 2);
    QCOMPARE(adapter.readAllStandardOutput(), QByteArray());
    const QByteArray errors = adapter.readAllStandardError();
    QVERIFY2(errors.contains("psxpad-adapter-sim: ") && errors.contains(why), errors.constData());
}

QTEST_GUILESS_MAIN(TestAdapterSim)
#include "tst_adapter_sim.moc"
