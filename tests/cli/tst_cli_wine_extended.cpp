// SPDX-License-Identifier: MIT
#include "cli_wine_run.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// psxpad-cli.exe's options for psxpad's own adapter under wine, against the adapter's firmware
// on the simulated board behind a wine COM port (run_wine_test.sh starts it), and against
// psxpad-sim, which answers only the poll.

namespace
{

// What the device has said on stderr so far.
QByteArray deviceNotes(const char* device)
{
    QFile out(qEnvironmentVariable(QByteArray("PSXPAD_TEST_") + device + "_OUT"));
    return out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
}

} // namespace

class TestCliWineExtended : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        for (const char* device : {"SEED", "ADAPTER", "SLOW"})
            QVERIFY2(!portOf(device).isEmpty(), device);
    }

    void infoNamesTheAdapter()
    {
        const CliRun run = runOnWindows({"--info", portOf("ADAPTER")});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY2(run.out.size() == 7, run.out.join('\n').constData());
        QCOMPARE(run.out.at(0), portOf("ADAPTER").toLatin1() + ": psxpad adapter, protocol 4");
        QCOMPARE(run.out.at(3), QByteArray("pad: DualShock 2, analog (ID 0x73), LED on"));
    }

    void pressuresArriveExactly()
    {
        const CliRun run = runOnWindows(
            {"--pressure", "--json", "--count", "10", "--interval", "100", portOf("ADAPTER")});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(run.out.size(), 10);
        const QJsonObject expected{{"right", 1},    {"left", 0},   {"up", 0},      {"down", 0},
                                   {"triangle", 0}, {"circle", 0}, {"cross", 200}, {"square", 0},
                                   {"l1", 0},       {"r1", 0},     {"l2", 0},      {"r2", 255}};
        for (const QByteArray& line : run.out)
            QCOMPARE(QJsonDocument::fromJson(line).object().value("pressure").toObject(), expected);
    }

    // The motors run while the run lasts and stop before psxpad-cli.exe lets go of the port.
    void motorsStopWhenTheRunEnds()
    {
        const qsizetype from = deviceNotes("ADAPTER").size();
        const CliRun run = runOnWindows({"--motors", "small=on,large=180", "--count", "5",
                                         "--interval", "100", portOf("ADAPTER")});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(run.out.size(), 5);
        // The device notes the close a moment later, the earlier run's close perhaps too.
        QByteArray notes;
        for (int i = 0; i < 50; ++i) {
            notes = deviceNotes("ADAPTER").mid(from);
            const qsizetype set = notes.indexOf("motors: small=on large=180");
            if (set >= 0 && notes.indexOf("port closed", set) >= 0)
                break;
            QThread::msleep(100);
        }
        const qsizetype on = notes.indexOf("motors: small=on large=180");
        const qsizetype off = notes.indexOf("motors: small=off large=0", on);
        const qsizetype closed = notes.indexOf("port closed", on);
        QVERIFY2(on >= 0 && off > on && closed > off, notes.constData());
    }

    void sweepAgainstAPadThatFailsAbove250kHz()
    {
        const CliRun run = runOnWindows({"--sweep", portOf("SLOW")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.out.size() == 9, run.out.join('\n').constData());
        QVERIFY2(run.out.at(3).trimmed().startsWith("250 kHz: 50 of 50 answered"),
                 run.out.at(3).constData());
        QVERIFY2(run.out.at(6).trimmed().startsWith("500 kHz: 0 of 50 answered"),
                 run.out.at(6).constData());
    }

    void seedAdapterEndsAtOnce()
    {
        const CliRun run = runOnWindows({"--pressure", portOf("SEED")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.out.isEmpty());
        QCOMPARE(run.err, "psxpad-cli: " + portOf("SEED").toLatin1() +
                              ": the adapter answers only the 8-byte poll\n");
        const CliRun info = runOnWindows({"--info", portOf("SEED")});
        QVERIFY2(info.exitCode == 0, info.err.constData());
        QCOMPARE(info.out, (QByteArrayList{portOf("SEED").toLatin1() +
                                               ": the adapter answers only the 8-byte poll",
                                           "pad: analog (ID 0x73)"}));
    }

    // The guided test's report on Windows: psxpad-cli.exe starts psxpad-report.exe beside it,
    // which lays the PDF out on Windows' own platform. The test is ended at once from its keys:
    // the record has the pad's steps, none done, and the PDF is whole.
    void guidedTestWritesThePdf()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString report = dir.filePath(QStringLiteral("pad"));
        QProcess cli;
        cli.start(cliProgram(), {"--test", "--report", report, portOf("ADAPTER")});
        QVERIFY(cli.waitForStarted());
        cli.write("serial W-1\nq\n"); // taken in order once the pad is known
        CliRun run = finishCli(cli, 120000);
        run.err.replace("\r\n", "\n");
        QCOMPARE(run.exitCode, 1); // steps left to do
        const QByteArray out = run.out.join('\n');
        QVERIFY2(out.contains("pad: DualShock 2, ID 0x"), out.constData());
        QVERIFY2(out.contains("report: "), (out + '\n' + run.err).constData());
        QFile json(report + QStringLiteral(".json"));
        QVERIFY(json.open(QIODevice::ReadOnly));
        const QJsonObject record = QJsonDocument::fromJson(json.readAll()).object();
        QCOMPARE(record["pad"]["kind"].toString(), QStringLiteral("dualshock2"));
        QCOMPARE(record["serial"].toString(), QStringLiteral("W-1"));
        QVERIFY(record["steps"].toArray().size() > 30);
        QFile pdf(report + QStringLiteral(".pdf"));
        QVERIFY2(pdf.open(QIODevice::ReadOnly), qPrintable(pdf.fileName()));
        const QByteArray bytes = pdf.readAll();
        QVERIFY(bytes.startsWith("%PDF-"));
        QVERIFY(bytes.trimmed().endsWith("%%EOF"));
        // A page of text and figures for every step, not an empty shell.
        QVERIFY2(bytes.size() > 10000, QByteArray::number(bytes.size()).constData());
        QVERIFY(QFile::exists(report + QStringLiteral(".html")));
    }

    void helpBySlashQuestionMark()
    {
        const CliRun run = runOnWindows({"/?"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(!run.out.isEmpty());
        QCOMPARE(run.out.first(), QByteArray("Usage: psxpad-cli [options] PORT"));
        for (const QByteArray& line : run.out)
            QVERIFY2(line.size() <= 80, line.constData());
    }
};

QTEST_GUILESS_MAIN(TestCliWineExtended)
#include "tst_cli_wine_extended.moc"
