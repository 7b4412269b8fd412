// SPDX-License-Identifier: MIT
#include "cli_run.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace
{

// The pad's bus as Debian's sigrok-cli decodes it from the dump: mode 3, least significant bit
// first, ATT as the chip select.
const QStringList kSpiDecoder{
    "-P",
    "spi:clk=CLK:mosi=CMD:miso=DATA:cs=ATT:cpol=1:cpha=1:bitorder=lsb-first:"
    "cs_polarity=active-low",
    "-A", "spi=mosi-transfer:miso-transfer"};

// Each transaction as "sent>answered" pairs, the simulated adapter's bus log's form.
QByteArrayList decodedTransactions(const QString& vcd, QByteArray* errors)
{
    QProcess sigrok;
    sigrok.start(QStringLiteral("sigrok-cli"), QStringList{"-i", vcd} + kSpiDecoder);
    if (!sigrok.waitForFinished(60000) || sigrok.exitCode() != 0) {
        *errors = sigrok.readAllStandardError();
        return {};
    }
    // One line of DATA's bytes, then one of CMD's, for each transfer.
    QByteArrayList lines = sigrok.readAllStandardOutput().trimmed().split('\n');
    QByteArrayList transactions;
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        const QByteArrayList data =
            lines.at(i).mid(lines.at(i).indexOf(':') + 1).simplified().split(' ');
        const QByteArrayList command =
            lines.at(i + 1).mid(lines.at(i + 1).indexOf(':') + 1).simplified().split(' ');
        if (data.size() != command.size()) {
            *errors = "a transfer with " + QByteArray::number(data.size()) + " bytes on DATA and " +
                      QByteArray::number(command.size()) + " on CMD";
            return {};
        }
        QByteArrayList pairs;
        for (qsizetype b = 0; b < data.size(); ++b)
            pairs << command.at(b) + '>' + data.at(b);
        transactions << pairs.join(' ');
    }
    return transactions;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ACK line's falls in each exchange (between ATT's fall and rise) of the dump.
QList<int> ackFallsPerExchange(const QByteArray& vcd)
{
    QList<int> falls;
    bool selected = false;
    for (const QByteArray& line : vcd.split('\n')) {
        if (line == "0a") {
            selected = true;
            falls << 0;
        } else if (line == "1a") {
            selected = false;
        } else if (line == "0k" && selected) {
            ++falls.last();
        }
    }
    return falls;
}

// A dump's timescale and every change of its lines, "time name value", by the names its $var
// lines give (each tool picks its own identifier codes), in the order of time; a change to the
// value a line already has is no change.
QByteArrayList valueChanges(const QByteArray& vcd)
{
    QHash<QByteArray, QByteArray> names;
    QHash<QByteArray, char> values;
    QByteArrayList changes;
    QByteArray time;
    bool timescale = false;
    for (const QByteArray& raw : vcd.split('\n')) {
        const QByteArray line = raw.simplified();
        if (timescale) {
            if (line != "$end")
                changes << "timescale " + line;
            timescale = false;
            continue;
        }
        if (line.startsWith("$timescale")) {
            const QByteArray inLine = line.mid(10).replace("$end", "").trimmed();
            if (inLine.isEmpty())
                timescale = true;
            else
                changes << "timescale " + inLine;
        } else if (line.startsWith("$var")) {
            const QByteArrayList words = line.split(' ');
            if (words.size() >= 5)
                names[words.at(3)] = words.at(4);
        } else if (line.startsWith('#')) {
            time = line.mid(1);
        } else if (!line.isEmpty() && (line[0] == '0' || line[0] == '1')) {
            const QByteArray name = names.value(line.mid(1), "?" + line.mid(1));
            if (values.value(name) != line[0])
                changes << time + ' ' + name + ' ' + line[0];
            values[name] = line[0];
        }
    }
    // Changes at the same time have no order between them.
    std::stable_sort(changes.begin(), changes.end(), [](const QByteArray& a, const QByteArray& b) {
        const qlonglong ta = a.startsWith("timescale") ? -1 : a.left(a.indexOf(' ')).toLongLong();
        const qlonglong tb = b.startsWith("timescale") ? -1 : b.left(b.indexOf(' ')).toLongLong();
        return ta != tb ? ta < tb : a < b;
    });
    return changes;
}

// The dump as GTKWave's own reader takes it: converted to its FST format by vcd2fst, and written
// back as a dump by fst2vcd (both of Debian's gtkwave). vcd2fst ends with 0 whatever it was
// given, so the check is what it kept.
QByteArray throughGtkwave(const QString& vcd, const QString& folder, QByteArray* errors)
{
    const QString fst = folder + QStringLiteral("/capture.fst");
    QProcess convert;
    convert.start(QStringLiteral("vcd2fst"), {vcd, fst});
    if (!convert.waitForFinished(60000) || convert.exitCode() != 0) {
        *errors = "vcd2fst: " + convert.readAllStandardError();
        return {};
    }
    QProcess back;
    back.start(QStringLiteral("fst2vcd"), {fst});
    if (!back.waitForFinished(60000) || back.exitCode() != 0) {
        *errors = "fst2vcd: " + back.readAllStandardError();
        return {};
    }
    return back.readAllStandardOutput();
}

} // namespace

// psxpad-cli --capture against the firmware on the simulated board: what Debian's sigrok-cli
// decodes from the dump is what the simulated pad was sent and answered, byte for byte, and
// each fault of the pad shows in the exchange and at the byte where it happened.
class TestCliCapture : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void captureShowsTheBus_data();
    void captureShowsTheBus();
    void aPollOnlyAdapterWritesNoFiles();
};

void TestCliCapture::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("sigrok-cli")).isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("sigrok-cli is missing on CI (scripts/packages-test.txt names it)");
        QSKIP("sigrok-cli is not installed (Debian: sigrok-cli)");
    }
}

void TestCliCapture::captureShowsTheBus_data()
{
    QTest::addColumn<QStringList>("simArguments");
    // The result every exchange's heading gives, and its byte count.
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<int>("bytes");
    // The ACK pulses each exchange shows.
    QTest::addColumn<int>("acks");
    // A row of the table at the place of the fault.
    QTest::addColumn<QString>("faultRow");

    // An analogue pad: address, ID 0x73, 0x5A and six data bytes; every byte but the last
    // acknowledged.
    QTest::newRow("sound pad") << QStringList{} << QByteArray("ok") << 9 << 8
                               << R"(^ +2  00   5A +\d+  in byte$)";
    // The pad drops its 0x5A, and still acknowledges it: the adapter ends the exchange there.
    QTest::newRow("drop-5a") << QStringList{"--fault", "drop-5a"} << QByteArray("wrong 0x5A") << 3
                             << 3 << R"(^ +2  00   FF +\d+  in byte  should be 5A$)";
    // The pad lets go of the bus after its second data byte: no ACK after it, and the rest of
    // DATA is the pull-up's.
    QTest::newRow("short") << QStringList{"--fault", "short"} << QByteArray("no ACK") << 9 << 4
                           << R"(^ +4  00   FF +\d+ +none  no ACK$)";
    // A board without the ACK wire: the pad's answer is whole, no ACK after the address.
    QTest::newRow("no-ack") << QStringList{"--fault", "no-ack"} << QByteArray("no ACK") << 9 << 1
                            << R"(^ +1  42   73 +\d+ +none  ID; no ACK$)";
    // A slow pad: every ACK 40 us after its byte, which the adapter still takes.
    QTest::newRow("late ACK") << QStringList{"--ack-delay", "40"} << QByteArray("ok") << 9 << 8
                              << R"(^ +1  42   73 +\d+ +(40|41|42)  ID$)";
}

void TestCliCapture::captureShowsTheBus()
{
    QFETCH(QStringList, simArguments);
    QFETCH(QByteArray, result);
    QFETCH(int, bytes);
    QFETCH(int, acks);
    QFETCH(QString, faultRow);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString busLog = dir.filePath(QStringLiteral("bus.log"));
    const QString vcd = dir.filePath(QStringLiteral("capture.vcd"));
    SimProcess adapter;
    QVERIFY(adapter.start(QStringLiteral(PSXPAD_ADAPTER_SIM_EXE),
                          simArguments + QStringList{"--bus-log", busLog}));
    const CliRun run = runCli({"--capture", vcd, adapter.port()}, 60000);
    QVERIFY2(run.exitCode == 0, run.err.constData());

    QByteArray errors;
    const QByteArrayList decoded = decodedTransactions(vcd, &errors);
    QVERIFY2(errors.isEmpty(), errors.constData());
    QCOMPARE(decoded.size(), 8);
    // Each decoded exchange is one the pad took part in, in the order it did.
    const QByteArrayList onTheBus = readAll(busLog).trimmed().split('\n');
    qsizetype at = 0;
    for (const QByteArray& exchange : decoded) {
        QCOMPARE(exchange.count(' ') + 1, bytes);
        while (at < onTheBus.size() && onTheBus.at(at) != exchange)
            ++at;
        QVERIFY2(at < onTheBus.size(),
                 ("not on the pad's bus in this order: " + exchange).constData());
        ++at;
    }

    const QList<int> falls = ackFallsPerExchange(readAll(vcd));
    QCOMPARE(falls, QList<int>(8, acks));

    const QByteArray table = readAll(vcd + QStringLiteral(".txt"));
    const QRegularExpression heading(
        QStringLiteral(R"(^exchange \d+: 125 kHz, ATT low \d+ us, (\d+) bytes, (.*)$)"),
        QRegularExpression::MultilineOption);
    int headings = 0;
    for (auto it = heading.globalMatch(QString::fromLatin1(table)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        ++headings;
        QCOMPARE(m.captured(1).toInt(), bytes);
        QCOMPARE(m.captured(2).toLatin1(), result);
    }
    QCOMPARE(headings, 8);
    const QRegularExpression row(faultRow, QRegularExpression::MultilineOption);
    QCOMPARE(QString::fromLatin1(table).count(row), 8);

    // GTKWave's reader keeps every line and every change of them.
    if (QStandardPaths::findExecutable(QStringLiteral("vcd2fst")).isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("vcd2fst is missing on CI (scripts/packages-test.txt names gtkwave)");
        QSKIP("vcd2fst is not installed (Debian: gtkwave)");
    }
    const QByteArray back = throughGtkwave(vcd, dir.path(), &errors);
    QVERIFY2(errors.isEmpty(), errors.constData());
    const QByteArrayList ours = valueChanges(readAll(vcd));
    QVERIFY(ours.size() > 8 * 5);
    QCOMPARE(valueChanges(back), ours);
}

// psxpad-sim answers the 8-byte poll alone: nothing to record, exit 1, and no file left behind.
void TestCliCapture::aPollOnlyAdapterWritesNoFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString vcd = dir.filePath(QStringLiteral("capture.vcd"));
    SimProcess adapter;
    QVERIFY(adapter.start(QStringLiteral(PSXPAD_SIM_EXE), {}));
    const CliRun run = runCli({"--capture", vcd, adapter.port()}, 60000);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("answers only the 8-byte poll"), run.err.constData());
    QVERIFY(!QFile::exists(vcd));
    QVERIFY(!QFile::exists(vcd + QStringLiteral(".txt")));
}

QTEST_GUILESS_MAIN(TestCliCapture)
#include "tst_cli_capture.moc"
