// SPDX-License-Identifier: MIT
// psxpad-cli --slot and --slots against the firmware on the simulated board with a multitap in
// its socket: four kinds at once, pads pulled out and plugged in, swapped, and an adapter that
// stalls while it is polled.
#include "cli_run.h"
#include "pad_kinds.h"
#include "running_cli.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QThread>

#include <csignal>
#include <map>

namespace
{

QString adapterSim()
{
    return QStringLiteral(PSXPAD_ADAPTER_SIM_EXE);
}

// A key to the simulated adapter, on its way before the test goes on.
void press(SimProcess& adapter, const QByteArray& key)
{
    adapter.process().write(key);
    adapter.process().waitForBytesWritten(5000);
}

// The kinds of a --slots --json line, A to D; empty when the line is not one.
QStringList slotKinds(const QByteArray& line)
{
    const QJsonArray entries = QJsonDocument::fromJson(line).object().value("slots").toArray();
    QStringList kinds;
    for (const QJsonValue& slot : entries)
        kinds << slot.toObject().value("kind").toString();
    return kinds;
}

// The kind a line of a --slot run names: the word after the slot's letter.
QByteArray kindOnLine(const QByteArray& line)
{
    const QByteArrayList words = line.simplified().split(' ');
    return words.size() > 2 ? words.at(2) : QByteArray();
}

} // namespace

class TestCliMultitap : public QObject
{
    Q_OBJECT
private slots:
    void fourKindsOneUnpluggedAndPluggedBack();
    void padSwappedShowsItsKindOnTheNextLine_data();
    void padSwappedShowsItsKindOnTheNextLine();
    void unknownIdInASlot();
    void everyKindThroughASlot_data();
    void everyKindThroughASlot();
    void slotsNeedTheFirmwareThatReachesThem();
    void slotOutOfRangeIsAUsageError_data();
    void slotOutOfRangeIsAUsageError();
};

void TestCliMultitap::fourKindsOneUnpluggedAndPluggedBack()
{
    SimProcess adapter;
    // Clone pads acknowledge late; the firmware's wait covers it.
    QVERIFY(adapter.start(adapterSim(),
                          {"--slots", "dualshock2,mouse,negcon,digital", "--ack-delay", "60"}));
    const QStringList all{"dualshock2", "mouse", "negcon", "digital"};
    RunningCli cli;
    QVERIFY(cli.start({"--slots", "--json", "--interval", "30", adapter.port()}));
    QVERIFY2(cli.waitFor([&](const QByteArray& l) { return slotKinds(l) == all; }),
             cli.lines.join('\n').constData());

    press(adapter, "C");
    QStringList unplugged = all;
    unplugged[2] = "empty";
    QVERIFY2(cli.waitFor([&](const QByteArray& l) { return slotKinds(l) == unplugged; }),
             cli.lines.join('\n').constData());

    // The adapter stalls (its process stopped, as a board whose USB converter holds the bytes):
    // the polls of the stall go unanswered, and no answer is ever shown in another slot.
    const qint64 pid = adapter.process().processId();
    QVERIFY(pid > 0);
    ::kill(pid_t(pid), SIGSTOP);
    QThread::msleep(300);
    ::kill(pid_t(pid), SIGCONT);
    press(adapter, "C");
    QVERIFY2(cli.waitFor([&](const QByteArray& l) { return slotKinds(l) == all; }),
             cli.lines.join('\n').constData());
    cli.process.terminate();
    QVERIFY(cli.process.waitForFinished(10000));
    cli.lines += cli.process.readAllStandardOutput().split('\n');

    for (const QByteArray& line : std::as_const(cli.lines)) {
        if (line.isEmpty())
            continue;
        const QStringList kinds = slotKinds(line);
        QCOMPARE(kinds.size(), 4);
        const QJsonArray entries = QJsonDocument::fromJson(line).object().value("slots").toArray();
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(entries.at(i).toObject().value("slot").toString(), QString(QChar('A' + i)));
            // Each slot shows its own pad, nothing when its answer did not come, or empty while
            // C is out: never another slot's pad.
            const QString kind = kinds.at(i);
            QVERIFY2(kind == all.at(i) || kind == "none" || (i == 2 && kind == "empty"),
                     line.constData());
        }
    }

    // The text lines: a line each, within 80 columns, C empty once more.
    press(adapter, "C");
    const CliRun text = runCli({"--slots", "--count", "3", "--interval", "30", adapter.port()});
    QVERIFY2(text.exitCode == 0, text.err.constData());
    QCOMPARE(text.out.size(), 12);
    for (int i = 0; i < text.out.size(); ++i) {
        const QByteArray& line = text.out.at(i);
        QVERIFY2(line.size() <= 80, line.constData());
        const QByteArrayList words = line.simplified().split(' ');
        QCOMPARE(words.value(1), QByteArray(1, char('A' + i % 4)));
        QCOMPARE(words.value(2), i % 4 == 2 ? QByteArray("empty") : all.at(i % 4).toLatin1());
    }
}

void TestCliMultitap::padSwappedShowsItsKindOnTheNextLine_data()
{
    QTest::addColumn<QStringList>("adapterArguments");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("a pad alone, as slot A")
        << QStringList{"--pad", "dualshock2", "--replug", "negcon"} << QByteArray("p") << "1"
        << QByteArray("dualshock2") << QByteArray("negcon");
    QTest::newRow("slot B of a multitap")
        << QStringList{"--slots", "digital,dualshock2,none,none", "--replug", "mouse"}
        << QByteArray("B") << "2" << QByteArray("dualshock2") << QByteArray("mouse");
    QTest::newRow("slot D: a mouse for a guncon")
        << QStringList{"--slots", "none,none,none,guncon", "--replug", "mouse"} << QByteArray("D")
        << "4" << QByteArray("guncon") << QByteArray("mouse");
}

void TestCliMultitap::padSwappedShowsItsKindOnTheNextLine()
{
    QFETCH(QStringList, adapterArguments);
    QFETCH(QByteArray, key);
    QFETCH(QString, slot);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    SimProcess adapter;
    QVERIFY(adapter.start(adapterSim(), adapterArguments));
    RunningCli cli;
    QVERIFY(cli.start({"--slot", slot, "--interval", "30", adapter.port()}));
    const auto kindIs = [](const QByteArray& kind) {
        return [kind](const QByteArray& line) {
            return kindOnLine(line) == kind;
        };
    };
    QVERIFY2(cli.waitFor(kindIs(before)), cli.lines.join('\n').constData());
    press(adapter, key);
    QVERIFY2(cli.waitFor(kindIs("none")), cli.lines.join('\n').constData());
    const qsizetype unplugged = cli.lines.size();
    press(adapter, key);
    QVERIFY2(cli.waitFor([](const QByteArray& line) { return kindOnLine(line) != "none"; }),
             cli.lines.join('\n').constData());
    // The first line with a pad again names the new one, by its own ID.
    QCOMPARE(kindOnLine(cli.lines.constLast()), after);
    for (qsizetype i = unplugged; i < cli.lines.size(); ++i)
        QVERIFY2(kindOnLine(cli.lines.at(i)) != before, cli.lines.at(i).constData());
}

void TestCliMultitap::unknownIdInASlot()
{
    SimProcess adapter;
    QVERIFY(adapter.start(adapterSim(), {"--slots", "dualshock,unknown,none,none"}));
    const CliRun json =
        runCli({"--slots", "--json", "--count", "3", "--interval", "30", adapter.port()});
    QVERIFY2(json.exitCode == 0, json.err.constData());
    QCOMPARE(json.out.size(), 3);
    for (const QByteArray& line : json.out) {
        QCOMPARE(slotKinds(line), (QStringList{"dualshock", "unknown", "empty", "empty"}));
        const QJsonObject b =
            QJsonDocument::fromJson(line).object().value("slots").toArray().at(1).toObject();
        // The simulated kind's ID 0x96: its low nibble gives 12 data bytes, the first 6 shown.
        QCOMPARE(b.value("id").toInt(), 0x96);
    }
    // Its fields: the raw ID and data, length from the low nibble, within the line.
    const CliRun fields =
        runCli({"--slot", "2", "--fields", "--count", "2", "--interval", "30", adapter.port()});
    QVERIFY2(fields.exitCode == 0, fields.err.constData());
    for (const QByteArray& line : fields.out) {
        QVERIFY2(line.size() <= 80, line.constData());
        QVERIFY2(line.contains("B  unknown  id=150 "), line.constData());
    }
}

void TestCliMultitap::everyKindThroughASlot_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("shown");
    // What each kind is shown as, written here: kinds that share an ID with another and answer
    // nothing that tells them apart are shown as the pad they answer like.
    const std::map<QByteArray, QByteArray> shownAs = {
        {"digital", "digital"},
        {"dualshock", "dualshock"},
        {"dualshock2", "dualshock2"},
        {"unknown", "unknown"},
        {"analog-joystick", "analog-joystick"},
        {"negcon", "negcon"},
        {"jogcon", "jogcon"},
        {"mouse", "mouse"},
        {"konami-gun", "konami-gun"},
        {"guncon", "guncon"},
        {"dance-mat", "digital"},
        {"guitar", "dualshock"},
    };
    for (const PadKindRow& row : padKinds()) {
        if (row.kind == PadKind::None || row.kind == PadKind::Config ||
            row.kind == PadKind::Multitap)
            continue;
        const QByteArray key(row.key);
        const auto shown = shownAs.find(key);
        // A kind added to the table needs its line here.
        QVERIFY2(shown != shownAs.end(), key.constData());
        QTest::newRow(row.key) << key << shown->second;
    }
}

void TestCliMultitap::everyKindThroughASlot()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, shown);
    SimProcess adapter;
    QVERIFY(adapter.start(adapterSim(), {"--slots", "none,none," + key + ",none"}));
    const CliRun text = runCli({"--slot", "3", "--count", "3", "--interval", "30", adapter.port()});
    QVERIFY2(text.exitCode == 0, text.err.constData());
    QCOMPARE(text.out.size(), 3);
    // The slot's pad is configured at its first poll: its last line is the kind settled.
    QCOMPARE(kindOnLine(text.out.constLast()), shown);
    for (const QByteArray& line : text.out)
        QVERIFY2(line.size() <= 80 && line.simplified().split(' ').value(1) == "C",
                 line.constData());
    const CliRun json =
        runCli({"--slots", "--json", "--count", "2", "--interval", "30", adapter.port()});
    QVERIFY2(json.exitCode == 0, json.err.constData());
    QCOMPARE(slotKinds(json.out.constLast()),
             (QStringList{"empty", "empty", QString::fromLatin1(shown), "empty"}));
}

void TestCliMultitap::slotsNeedTheFirmwareThatReachesThem()
{
    SimProcess adapter;
    QVERIFY(adapter.start(adapterSim(), {"--firmware", PSXPAD_FIRMWARE_VERSION_3}));
    for (const QStringList& option : {QStringList{"--slot", "2"}, QStringList{"--slots"}}) {
        const CliRun run = runCli(option + QStringList{"--count", "2", adapter.port()});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("the adapter cannot reach a multitap's slots"),
                 run.err.constData());
        QVERIFY(run.out.isEmpty());
    }
    // The same firmware still answers what it always did.
    const CliRun plain = runCli({"--pressure", "--count", "2", adapter.port()});
    QVERIFY2(plain.exitCode == 0, plain.err.constData());
}

void TestCliMultitap::slotOutOfRangeIsAUsageError_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("0") << QStringList{"--slot", "0"};
    QTest::newRow("5") << QStringList{"--slot", "5"};
    QTest::newRow("a letter") << QStringList{"--slot", "B"};
    QTest::newRow("both") << QStringList{"--slot", "1", "--slots"};
}

void TestCliMultitap::slotOutOfRangeIsAUsageError()
{
    QFETCH(QStringList, arguments);
    const CliRun run = runCli(arguments + QStringList{"/dev/null"});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains("--slot"), run.err.constData());
}

QTEST_MAIN(TestCliMultitap)
#include "tst_cli_multitap.moc"
