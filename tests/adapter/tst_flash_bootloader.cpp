// SPDX-License-Identifier: MIT
#include "cli_run.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

namespace
{

// Not the pad at rest, so that an answer from anywhere else shows.
constexpr char kReport[] = "115,90,254,253,1,2,3,4";
const QByteArray kAnswer = "115,90,254,253,1,2,3,4";
// psxpad-cli's first poll goes out 200 ms after opening and one interval later.
constexpr int kIntervalMs = 100;
constexpr int kFirstPollMs = 200 + kIntervalMs;

struct FlashRun {
    int exitCode = -1;
    QByteArray output;
};

// The build's own flash target, as a user runs it: PORT=... cmake --build BUILD --target flash.
// Where a failure is expected, avrdude tries once instead of ten times: a failure then takes
// one reply time-out, not ten.
enum class Tries { AsUsual, Once };

FlashRun flash(const QString& port, Tries tries, const QString& baud = {})
{
    QProcess cmake;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PORT"), port);
    if (!baud.isEmpty())
        environment.insert(QStringLiteral("BAUD"), baud);
    if (tries == Tries::Once)
        environment.insert(QStringLiteral("AVRDUDE_OPTIONS"), QStringLiteral("-x attempts=1"));
    cmake.setProcessEnvironment(environment);
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(QStringLiteral(PSXPAD_CMAKE),
                {"--build", QStringLiteral(PSXPAD_BUILD_DIR), "--target", "flash"});
    FlashRun run;
    if (!cmake.waitForFinished(90000)) {
        cmake.kill();
        cmake.waitForFinished();
        run.output = "the flash target did not end in time\n";
    }
    run.output += cmake.readAll();
    run.exitCode = cmake.exitStatus() == QProcess::NormalExit ? cmake.exitCode() : -1;
    return run;
}

// The first number that PATTERN's first group catches in TEXT, or -1.
double figureIn(const QString& text, const char* pattern)
{
    const QRegularExpressionMatch m = QRegularExpression(QLatin1String(pattern)).match(text);
    return m.hasMatch() ? m.captured(1).remove(QLatin1Char(',')).toDouble() : -1;
}

// docs/adapter.md quotes a flash of this run's kind: the firmware's size exactly, as avrdude
// counts it, and its times within a factor of 3 of this run's. The factor leaves room for a busy
// machine, which slows the simulated board, and still catches a figure left from another
// firmware (0.06 s quoted for a write of 0.23 s).
void checkQuotedFlash(const QByteArray& avrdude, qint64 flashMs)
{
    QFile guide(QStringLiteral(PSXPAD_ADAPTER_GUIDE));
    QVERIFY2(guide.open(QIODevice::ReadOnly), PSXPAD_ADAPTER_GUIDE);
    const QString quoted = QString::fromUtf8(guide.readAll()).simplified();
    const QString said = QString::fromUtf8(avrdude);
    struct Figure {
        const char* name;
        double quoted;
        double measured;
    };
    const Figure figures[] = {
        {"bytes written", figureIn(quoted, R"(the ([0-9,]+)-byte firmware written in)"),
         figureIn(said, R"(([0-9]+) bytes of flash written)")},
        {"seconds writing", figureIn(quoted, R"(-byte firmware written in ([0-9.]+) s)"),
         figureIn(said, R"(Writing \| #+ \| 100% ([0-9.]+) ?s)")},
        {"seconds verifying", figureIn(quoted, R"(and verified in ([0-9.]+) s)"),
         figureIn(said, R"(Reading \| #+ \| 100% ([0-9.]+) ?s)")},
        {"seconds of the flash target",
         figureIn(quoted, R"(about ([0-9.]+) s for the whole flash)"), flashMs / 1000.0},
    };
    for (const Figure& f : figures) {
        const QByteArray what = QByteArray(f.name) + ": docs/adapter.md quotes " +
                                QByteArray::number(f.quoted) + ", this run " +
                                QByteArray::number(f.measured);
        qInfo("%s", what.constData());
        QVERIFY2(f.quoted > 0 && f.measured > 0, what.constData());
        if (QByteArray(f.name) == "bytes written")
            QVERIFY2(f.quoted == f.measured, what.constData());
        else
            QVERIFY2(f.quoted * 3 >= f.measured && f.measured * 3 >= f.quoted, what.constData());
    }
}

// The Uno's boot loader on the simulated board, and no firmware yet.
QStringList erasedUno()
{
    return {"--bootloader", QStringLiteral(PSXPAD_OPTIBOOT_HEX), "--erased", "--report", kReport};
}

} // namespace

// Flashing the firmware as a user does, through the boot loader that Arduino boards come with:
// the flash target's avrdude against Optiboot, both as Debian ships them, on the simulated
// board, which then runs what was written.
class TestFlashBootLoader : public QObject
{
    Q_OBJECT
private slots:
    void flashedFirmwareAnswersPolls();
    void flashingFails_data();
    void flashingFails();
    void firmwaresLineIsCheckedBehindTheBootLoader();
};

void TestFlashBootLoader::flashedFirmwareAnswersPolls()
{
    SimProcess board;
    QVERIFY(board.start(QStringLiteral(PSXPAD_ADAPTER_SIM_EXE), erasedUno()));

    // An erased board has nothing to answer with.
    const CliRun before = runCli({"--count", "3", "--interval", "100", board.port()});
    QCOMPARE(summaryOf(before.err).answers, 0);

    QElapsedTimer timer;
    timer.start();
    const FlashRun run = flash(board.port(), Tries::AsUsual);
    const qint64 flashMs = timer.elapsed();
    QVERIFY2(run.exitCode == 0, run.output.constData());
    QVERIFY2(run.output.contains("bytes of flash written"), run.output.constData());
    QVERIFY2(run.output.contains("bytes of flash verified"), run.output.constData());
    qInfo("flash target, avrdude and boot loader: %lld ms", flashMs);
    checkQuotedFlash(run.output, flashMs);
    if (QTest::currentTestFailed())
        return;

    // psxpad-cli's opening resets the board into its boot loader, which gives up on the polls it
    // cannot read and starts the firmware: the first polls go unanswered, as on an Uno.
    const int count = 15;
    const CliRun after = runCli({"--count", QString::number(count), "--interval",
                                 QString::number(kIntervalMs), board.port()});
    const Summary s = summaryOf(after.err);
    // What the board said belongs with a short run: a board that stopped says why there.
    const QByteArray said = after.err + "simulated board:\n" + board.errors();
    QVERIFY2(s.sent == count, said.constData());
    QVERIFY2(s.answers >= count - 4, said.constData());
    QCOMPARE(after.out.size(), s.answers);
    // Once the firmware runs, every poll is answered: the answers are those of the last polls,
    // each line stamped with its poll's time.
    const int firstAnswered = count - s.answers;
    for (int i = 0; i < after.out.size(); ++i) {
        const QByteArray& line = after.out[i];
        QVERIFY2(line.contains(kAnswer), line.constData());
        const double pollS = (kFirstPollMs + (firstAnswered + i) * kIntervalMs) / 1000.0;
        const double seconds = line.trimmed().split(' ').value(0).toDouble();
        QVERIFY2(seconds >= pollS && seconds < pollS + 0.05, line.constData());
    }
    QVERIFY2(board.errors().contains("board reset: the boot loader waits"),
             board.errors().constData());
}

void TestFlashBootLoader::flashingFails_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("baud");
    QTest::addColumn<QByteArray>("avrdudeSays");

    // Optiboot reads avrdude's bytes at twice their rate, as garbage, and never answers.
    QTest::newRow("BAUD=57600 for the Uno's 115200 boot loader")
        << QStringLiteral(PSXPAD_ADAPTER_SIM_EXE) << erasedUno() << QStringLiteral("57600")
        << QByteArray("not in sync");
    // A port with a device that is not a board with a boot loader: the simulated controller,
    // which answers only polls, and an adapter whose board has no boot loader.
    QTest::newRow("the simulated controller's port")
        << QStringLiteral(PSXPAD_SIM_EXE) << QStringList{} << QString()
        << QByteArray("programmer is not responding");
    QTest::newRow("an adapter without a boot loader")
        << QStringLiteral(PSXPAD_ADAPTER_SIM_EXE) << QStringList{} << QString()
        << QByteArray("programmer is not responding");
}

void TestFlashBootLoader::flashingFails()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, baud);
    QFETCH(QByteArray, avrdudeSays);

    SimProcess device;
    QVERIFY(device.start(program, arguments));
    const FlashRun run = flash(device.port(), Tries::Once, baud);
    QVERIFY2(run.exitCode != 0, run.output.constData());
    QVERIFY2(run.output.contains(avrdudeSays), run.output.constData());
    // The advice the readme and docs/adapter.md give for it; CMake wraps the message's lines.
    const QByteArray words = run.output.simplified();
    for (const char* advice : {"the boot loader speaks at another speed", "BAUD=57600",
                               "is not the board", "another program holds it"})
        QVERIFY2(words.contains(advice), run.output.constData());
    QVERIFY2(!run.output.contains("bytes of flash written"), run.output.constData());
}

// The boot loader talks at 115200 baud; the firmware behind it must still talk at 57600: one
// built for an 8 MHz board runs its line at twice that on the Uno, and the board stops it at its
// first answer.
void TestFlashBootLoader::firmwaresLineIsCheckedBehindTheBootLoader()
{
    SimProcess board;
    QVERIFY(board.start(QStringLiteral(PSXPAD_ADAPTER_SIM_EXE),
                        {"--bootloader", QStringLiteral(PSXPAD_OPTIBOOT_HEX), "--firmware",
                         QStringLiteral(PSXPAD_FIRMWARE_BUILT_FOR_8_MHZ)}));
    const CliRun run = runCli({"--count", "8", "--interval", "100", board.port()});
    QCOMPARE(summaryOf(run.err).answers, 0);
    QVERIFY(board.process().waitForFinished(SimProcess::waitMs));
    QCOMPARE(board.process().exitCode(), 1);
    QVERIFY2(board.errors().contains("UART0 runs at 117647.1 baud (U2X 1, UBRR 16 at 16 MHz)"),
             board.errors().constData());
}

QTEST_GUILESS_MAIN(TestFlashBootLoader)
#include "tst_flash_bootloader.moc"
