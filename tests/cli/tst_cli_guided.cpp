// SPDX-License-Identifier: MIT
#include "cli_run.h"
#include "running_cli.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace
{

// psxpad-cli --test left running: its lines read as they come, its keys written as lines.
class TestRun : public RunningCli
{
public:
    bool start(const QString& port, const QString& report, const QStringList& more = {})
    {
        return RunningCli::start(QStringList{"--test", "--report", report} + more +
                                 QStringList{port});
    }
    bool waitForLine(const QByteArray& text, int timeoutMs = 20000)
    {
        return RunningCli::waitForLine(text, timeoutMs);
    }
};

QJsonObject recordAt(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QJsonObject stepOf(const QJsonObject& record, const QString& kind, const QString& item)
{
    for (const QJsonValue& v : record["steps"].toArray())
        if (v["kind"].toString() == kind && v["item"].toString() == item)
            return v.toObject();
    return {};
}

int stepsWith(const QJsonObject& record, const QString& result)
{
    int n = 0;
    for (const QJsonValue& v : record["steps"].toArray())
        n += v["result"].toString() == result;
    return n;
}

// The PDF's text as pdftotext reads it, its lines joined by spaces (a table cell may wrap), and
// the font's ligatures taken apart ("fi" is one glyph in "field").
QString pdfText(const QString& pdf)
{
    QProcess reader;
    reader.start("pdftotext", {"-layout", pdf, "-"});
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0)
        return {};
    return QString::fromUtf8(reader.readAllStandardOutput())
        .normalized(QString::NormalizationForm_KC)
        .simplified();
}

bool toolsThere()
{
    return !QStandardPaths::findExecutable("pdftotext").isEmpty() &&
           !QStandardPaths::findExecutable("pdftoppm").isEmpty();
}

// Every step of the record is in the PDF with its result, and the figures of the JSON with it.
void checkPdfAgainstJson(const QString& pdf, const QJsonObject& record)
{
    const QString text = pdfText(pdf);
    QVERIFY2(!text.isEmpty(), qPrintable(pdf));
    for (const QJsonValue& v : record["steps"].toArray()) {
        const QString title = v["kind"].toString() + ' ' + v["item"].toString();
        QVERIFY2(text.contains(title), qPrintable(title));
        const QJsonObject f = v["figures"].toObject();
        if (v["kind"] == "bus" && v["result"] != "not_measurable") {
            const QString clean = QStringLiteral("%1 of %2 polls clean")
                                      .arg(f["clean"].toInt())
                                      .arg(f["polls"].toInt());
            QVERIFY2(text.contains(clean), qPrintable(title + ": " + clean));
        }
        if (v["kind"] == "button" && v["result"] != "not_measurable") {
            const QString pressed = QStringLiteral("pressed in %1 of %2 answers")
                                        .arg(f["pressed_answers"].toInt())
                                        .arg(f["answers"].toInt());
            QVERIFY2(text.contains(pressed), qPrintable(title + ": " + pressed));
        }
    }
    QVERIFY(text.contains(record["serial"].toString()));
    // And it renders: a page of the size of A4 at the resolution asked, not blank.
    QTemporaryDir pages;
    QProcess render;
    render.start("pdftoppm", {"-r", "30", "-png", "-f", "1", "-l", "1", pdf, pages.path() + "/p"});
    QVERIFY(render.waitForFinished(30000));
    QCOMPARE(render.exitCode(), 0);
    const QStringList made = QDir(pages.path()).entryList({"p*.png"});
    QCOMPARE(made.size(), 1);
    const QImage page(pages.path() + '/' + made.first());
    QVERIFY(!page.isNull());
    QVERIFY(qAbs(double(page.height()) / page.width() - 297.0 / 210.0) < 0.02);
    int dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 128;
    QVERIFY(dark > 100);
}

} // namespace

class TestCliGuided : public QObject
{
    Q_OBJECT

private slots:
    // A digital pad on the simulated adapter whose pad misreads a clock above 300 kHz: the
    // buttons skipped from the keyboard, the bus steps run by themselves and 500 kHz fails.
    void busAtEachClock()
    {
        if (!toolsThere())
            QSKIP("pdftotext and pdftoppm (poppler-utils) are needed");
        SimProcess adapter;
        QVERIFY(
            adapter.start(PSXPAD_ADAPTER_SIM_EXE, {"--pad", "digital", "--max-clock", "300000"}));
        QTemporaryDir dir;
        const QString report = dir.filePath("pad");
        TestRun run;
        QVERIFY(run.start(adapter.port(), report + ".pdf"));
        // Typed ahead of the pad being known: taken in order once it is.
        run.keys(QByteArray("s\n").repeated(14) + "serial DS-0001\n");
        QCOMPARE(run.finish(60000), 1);
        QVERIFY2(run.lines.contains("[15/17] bus 125 kHz: leave the pad alone: polls at 125 kHz"),
                 run.lines.join('\n'));
        const QJsonObject record = recordAt(report + ".json");
        QCOMPARE(record["format"].toString(), QStringLiteral("psxpad-guided-test"));
        QCOMPARE(record["version"].toInt(), 2);
        QCOMPARE(record["pad"]["kind"].toString(), QStringLiteral("digital"));
        QCOMPARE(record["pad"]["id"].toInt(), 0x41);
        QCOMPARE(record["serial"].toString(), QStringLiteral("DS-0001"));
        QCOMPARE(stepsWith(record, "skipped"), 14);
        for (const char* clock : {"125 kHz", "250 kHz"}) {
            const QJsonObject step = stepOf(record, "bus", clock);
            QCOMPARE(step["result"].toString(), QStringLiteral("passed"));
            QCOMPARE(step["figures"]["clean"].toInt(), 50);
        }
        const QJsonObject fast = stepOf(record, "bus", "500 kHz");
        QCOMPARE(fast["result"].toString(), QStringLiteral("failed"));
        QCOMPARE(fast["figures"]["clean"].toInt(), 0);
        QCOMPARE(fast["figures"]["polls"].toInt(), 50);
        QVERIFY(QFile::exists(report + ".html"));
        checkPdfAgainstJson(report + ".pdf", record);
        // The clock went back as it was found.
        const CliRun info = runCli({"--info", adapter.port()});
        QVERIFY2(info.out.join('\n').contains("125 kHz"), info.out.join('\n'));
    }

    // Cross held all along (a stuck button): every other button's step reports it. The run is
    // killed after the first step; the next one with the same file goes on from the second.
    void stuckButtonAndGoingOn()
    {
        if (!toolsThere())
            QSKIP("pdftotext and pdftoppm (poppler-utils) are needed");
        SimProcess adapter;
        QVERIFY(
            adapter.start(PSXPAD_ADAPTER_SIM_EXE, {"--report", "115,90,255,191,128,128,128,128"}));
        QTemporaryDir dir;
        const QString report = dir.filePath("pad");
        {
            TestRun run;
            QVERIFY(run.start(adapter.port(), report));
            QVERIFY2(run.waitForLine("[1/"), run.lines.join('\n'));
            QVERIFY(run.waitForLine("also pressed: Cross"));
            run.keys("serial X-7\n\n");
            QVERIFY2(run.waitForLine("button Select: FAILED"), run.lines.join('\n'));
            QVERIFY(run.waitForLine("[2/"));
            // Gone without a word: only the file written after the step is left.
            ::kill(pid_t(run.process.processId()), SIGKILL);
            run.finish();
        }
        const QJsonObject kept = recordAt(report + ".json");
        const QJsonObject select = stepOf(kept, "button", "Select");
        QCOMPARE(select["result"].toString(), QStringLiteral("failed"));
        QCOMPARE(select["figures"]["others_pressed"].toArray(), QJsonArray{"Cross"});
        QVERIFY(select["failures"].toArray().contains("others_pressed"));
        QCOMPARE(kept["serial"].toString(), QStringLiteral("X-7"));

        TestRun again;
        QVERIFY(again.start(adapter.port(), report));
        QVERIFY2(again.waitForLine("going on with"), again.lines.join('\n'));
        QVERIFY2(again.waitForLine("[2/"), again.lines.join('\n'));
        again.keys("q\n");
        QCOMPARE(again.finish(), 1);
        const QJsonObject record = recordAt(report + ".json");
        QCOMPARE(stepOf(record, "button", "Select"), select);
        QCOMPARE(record["serial"].toString(), QStringLiteral("X-7"));
        QCOMPARE(record["pad"]["kind"].toString(), QStringLiteral("dualshock2"));
        // Every step of a DualShock 2 with psxpad's adapter can be measured.
        QCOMPARE(stepsWith(record, "not_measurable"), 0);
        checkPdfAgainstJson(report + ".pdf", record);
    }

    // Every kind the simulated adapter can be, through its firmware: the steps are the kind's
    // own, and those the adapter cannot measure say so. A guitar and a mat answer as a pad
    // does; --kind names them.
    void stepsOfEveryKind_data()
    {
        QTest::addColumn<QString>("pad");
        QTest::addColumn<QStringList>("kindOption");
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("others"); // every step but the buttons and pressures
        QTest::addColumn<int>("notMeasurable");
        const QString clocks = "bus 125 kHz, bus 250 kHz, bus 500 kHz";
        const QString pad = "Select Start Up Right Down Left L2 R2 L1 R1 Triangle Circle Cross "
                            "Square";
        const QString analog = "Select L3 R3 Start Up Right Down Left L2 R2 L1 R1 Triangle "
                               "Circle Cross Square";
        QTest::newRow("digital") << "digital" << QStringList{} << "digital" << pad << clocks << 0;
        QTest::newRow("dualshock")
            << "dualshock" << QStringList{} << "dualshock" << analog
            << "stick left, stick right, motor small, motor large, " + clocks << 0;
        QTest::newRow("analog-joystick") << "analog-joystick" << QStringList{} << "analog-joystick"
                                         << pad << "stick left, stick right, " + clocks << 0;
        QTest::newRow("negcon") << "negcon" << QStringList{} << "negcon"
                                << "Start Up Right Down Left r b a"
                                << "field twist, field i, field ii, field l, " + clocks << 0;
        QTest::newRow("jogcon") << "jogcon" << QStringList{} << "jogcon" << pad
                                << "field dial, motor small, " + clocks << 1;
        QTest::newRow("mouse") << "mouse" << QStringList{} << "mouse"
                               << "right left"
                               << "field dx, field dy, " + clocks << 0;
        QTest::newRow("guitar") << "guitar" << QStringList{"--kind", "guitar"} << "guitar"
                                << "green red yellow blue orange strum-up strum-down star "
                                   "Start tilt"
                                << "field whammy, " + clocks << 0;
        QTest::newRow("dance-mat")
            << "dance-mat" << QStringList{"--kind", "dance-mat"} << "dance-mat"
            << "Select Start Up Right Down Left Triangle Circle Cross "
               "Square"
            << clocks << 0;
        // Named as a kind whose ID it does not answer with: tested as what it answers.
        QTest::newRow("not a guitar")
            << "digital" << QStringList{"--kind", "guitar"} << "digital" << pad << clocks << 0;
        QTest::newRow("guncon") << "guncon" << QStringList{} << "guncon"
                                << "a trigger b" << clocks << 0;
        QTest::newRow("konami-gun") << "konami-gun" << QStringList{} << "konami-gun"
                                    << "Start back trigger" << clocks << 0;
        QTest::newRow("unknown") << "unknown" << QStringList{} << "unknown"
                                 << ""
                                 << "bus 125 kHz" << 1;
    }
    void stepsOfEveryKind()
    {
        QFETCH(QString, pad);
        QFETCH(QStringList, kindOption);
        QFETCH(QString, recorded);
        QFETCH(QString, buttons);
        QFETCH(QString, others);
        QFETCH(int, notMeasurable);
        SimProcess adapter;
        QVERIFY(adapter.start(PSXPAD_ADAPTER_SIM_EXE, {"--pad", pad}));
        QTemporaryDir dir;
        const QString report = dir.filePath("pad");
        TestRun run;
        QVERIFY(run.start(adapter.port(), report, kindOption));
        run.keys("q\n"); // taken once the pad is known: the plan is on file
        QCOMPARE(run.finish(), 1);
        const QJsonObject record = recordAt(report + ".json");
        QCOMPARE(record["pad"]["kind"].toString(), recorded);
        QStringList buttonItems;
        QStringList otherSteps;
        for (const QJsonValue& v : record["steps"].toArray()) {
            if (v["kind"] == "button")
                buttonItems << v["item"].toString();
            else if (v["kind"] != "pressure")
                otherSteps << v["kind"].toString() + ' ' + v["item"].toString();
        }
        QCOMPARE(buttonItems.join(' '), buttons);
        QCOMPARE(otherSteps.join(QStringLiteral(", ")), others);
        QCOMPARE(stepsWith(record, "not_measurable"), notMeasurable);
        QCOMPARE(stepsWith(record, "pending") + notMeasurable,
                 int(record["steps"].toArray().size()));
        // The report has every step of the kind.
        if (toolsThere()) {
            const QString text = pdfText(report + ".pdf");
            QVERIFY2(text.contains(record["pad"]["name"].toString()), qPrintable(text));
            for (const QJsonValue& v : record["steps"].toArray()) {
                const QString title = v["kind"].toString() + ' ' + v["item"].toString();
                QVERIFY2(text.contains(title), qPrintable(title));
            }
        }
    }

    // A neGcon whose I stays pressed at full: its step sees the whole range and fails on the
    // way back, through the firmware's answers.
    void fieldThatStaysPressed()
    {
        SimProcess adapter;
        QVERIFY(adapter.start(PSXPAD_ADAPTER_SIM_EXE, {"--pad", "negcon", "--field", "i=255"}));
        QTemporaryDir dir;
        const QString report = dir.filePath("negcon");
        TestRun run;
        QVERIFY(run.start(adapter.port(), report));
        QVERIFY2(run.waitForLine("pad: neGcon steering controller, ID 0x23"), run.lines.join('\n'));
        run.keys(QByteArray("s\n").repeated(9)); // the 8 buttons and the twist
        QVERIFY2(run.waitForLine("field i: press i slowly"), run.lines.join('\n'));
        QVERIFY2(run.waitForLine("seen: lowest 255, highest 255, now 255"), run.lines.join('\n'));
        run.keys("\nq\n");
        QVERIFY2(run.waitForLine("field i: FAILED: field_rest_within"), run.lines.join('\n'));
        QCOMPARE(run.finish(), 1);
        const QJsonObject step = stepOf(recordAt(report + ".json"), "field", "i");
        QCOMPARE(step["result"].toString(), QStringLiteral("failed"));
        QCOMPARE(step["figures"]["highest"].toInt(), 255);
        QCOMPARE(step["failures"].toArray(), QJsonArray{"field_rest_within"});
    }

    // The seed's 8-byte poll: buttons and sticks only, the rest shown as not measurable.
    void seedAdapter()
    {
        SimProcess sim;
        QVERIFY(sim.start(PSXPAD_SIM_EXE, {"--report", "115,90,255,255,128,128,128,128"}));
        QTemporaryDir dir;
        const QString report = dir.filePath("seed");
        TestRun run;
        QVERIFY(run.start(sim.port(), report));
        QVERIFY2(run.waitForLine("not measurable with it"), run.lines.join('\n'));
        QVERIFY2(run.waitForLine("pad: DualShock, ID 0x73"), run.lines.join('\n'));
        run.keys("q\n");
        QCOMPARE(run.finish(), 1);
        const QJsonObject record = recordAt(report + ".json");
        QCOMPARE(record["adapter"]["extended"].toBool(), false);
        QCOMPARE(stepsWith(record, "not_measurable"), 3); // two motors, the bus
        QCOMPARE(stepOf(record, "stick", "left")["result"].toString(), QStringLiteral("pending"));
        QCOMPARE(stepOf(record, "motor", "small")["result"].toString(),
                 QStringLiteral("not_measurable"));
    }
};

QTEST_GUILESS_MAIN(TestCliGuided)
#include "tst_cli_guided.moc"
