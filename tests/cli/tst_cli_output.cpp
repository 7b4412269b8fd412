// SPDX-License-Identifier: MIT
#include "answer_format.h"
#include "answer_text.h"
#include "button_table.h"
#include "controller_state.h"
#include "ecomport.h"
#include "open_errors.h"
#include "pad_kinds.h"
#include "poll_tally.h"
#include "series_summary.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <cerrno>

namespace
{

// Each system's numbers have a table of their own in the README: errno's, and in the Windows
// section GetLastError()'s.
#ifdef Q_OS_WIN
constexpr char kTableHead[] = "| N (Windows) | Meaning | What to do |";
#else
constexpr char kTableHead[] = "| N | Meaning | What to do |";
#endif

// The README's table of error numbers: number -> meaning, code marks taken out.
QMap<int, QString> readmeErrorTable()
{
    QFile readme(QStringLiteral(PSXPAD_README));
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype start = text.indexOf(QLatin1String(kTableHead));
    QMap<int, QString> rows;
    if (start < 0)
        return rows;
    static const QRegularExpression row(QStringLiteral("^\\| ([0-9, ]+) \\| (.*?) \\| .*\\|$"));
    for (const QString& line : text.mid(start).split(u'\n').mid(2)) {
        const QRegularExpressionMatch m = row.match(line);
        if (!m.hasMatch())
            break;
        for (const QString& number : m.captured(1).split(u',', Qt::SkipEmptyParts))
            rows.insert(number.trimmed().toInt(), m.captured(2).remove(u'`'));
    }
    return rows;
}

} // namespace

class TestCliOutput : public QObject
{
    Q_OBJECT
private slots:
    void answerLineShowsBytesAndPressedBits_data();
    void answerLineShowsBytesAndPressedBits();
    void everyButtonIsNamedByItsOwnBit();
    void everyLineFitsEightyColumns_data();
    void everyLineFitsEightyColumns();
    void answerJsonIsOneObjectPerLine();
    void pressures_data();
    void pressures();
    void answerTimes_data();
    void answerTimes();
    void summary_data();
    void summary();
    void answeredButNotWhole_data();
    void answeredButNotWhole();
    void errorMeaningsAreTheReadmes();
    void openErrorNamesThePortNumberAndMeaning_data();
    void openErrorNamesThePortNumberAndMeaning();
    void lossLineNamesTheReasonNumberAndMeaning_data();
    void lossLineNamesTheReasonNumberAndMeaning();
};

void TestCliOutput::answerLineShowsBytesAndPressedBits_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("activeHigh");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("pad at rest: every bit 1, nothing pressed, no trailing blanks")
        << 0.0 << byteList({115, 90, 255, 255, 128, 128, 128, 128}) << false
        << QByteArray("   0.000  115,90,255,255,128,128,128,128\n");
    QTest::newRow("Select, Left and Square on the widest answer")
        << 3600.5 << byteList({255, 255, 126, 127, 255, 255, 255, 255}) << false
        << QByteArray("3600.500  255,255,126,127,255,255,255,255  Select Left Square\n");
    QTest::newRow("a narrow answer: the names still line up")
        << 0.2 << byteList({65, 90, 247, 255, 1, 2, 3, 4}) << false
        << QByteArray("   0.200  65,90,247,255,1,2,3,4") + QByteArray(31 - 21, ' ') + "  Start\n";
    // Names that would pass 80 columns give way to their codes.
    QTest::newRow("every bit 0: all sixteen as codes")
        << 12.3456 << byteList({0, 0, 0, 0, 0, 0, 0, 0}) << false
        << QByteArray("  12.346  0,0,0,0,0,0,0,0  Se R3 L3 St Up Rt Dn Lt Sq Cr Ci Tr R1 L1 R2 "
                      "L2\n");
    QTest::newRow("thirteen on the widest answer: codes run together")
        << 3600.5 << byteList({255, 255, 129, 128, 255, 255, 255, 255}) << false
        << QByteArray("3600.500  255,255,129,128,255,255,255,255  R3L3StUpRtDnCrCiTrR1L1R2L2\n");
    QTest::newRow("an inverting adapter: bit 1 is pressed")
        << 0.2 << byteList({65, 90, 8, 0, 1, 2, 3, 4}) << true
        << QByteArray("   0.200  65,90,8,0,1,2,3,4") + QByteArray(31 - 17, ' ') + "  Start\n";
    QTest::newRow("an inverting adapter at rest")
        << 0.2 << byteList({65, 90, 0, 0, 1, 2, 3, 4}) << true
        << QByteArray("   0.200  65,90,0,0,1,2,3,4\n");
}

void TestCliOutput::answerLineShowsBytesAndPressedBits()
{
    QFETCH(double, seconds);
    QFETCH(QByteArray, answer);
    QFETCH(bool, activeHigh);
    QFETCH(QByteArray, line);
    AnswerExtras extras;
    extras.pressed = activeHigh ? PressedBit::High : PressedBit::Low;
    QCOMPARE(answerLine(seconds, decodeAnswer(answer), extras), line);
}

// A name printed for the wrong bit would pass the rows above that press many at once.
void TestCliOutput::everyButtonIsNamedByItsOwnBit()
{
    for (const PressedBit pressed : {PressedBit::Low, PressedBit::High}) {
        AnswerExtras extras;
        extras.pressed = pressed;
        const int rest = pressed == PressedBit::Low ? 255 : 0;
        for (const ButtonRow& row : kButtonTable) {
            QByteArray answer = byteList({65, 90, rest, rest, 128, 128, 128, 128});
            answer[row.answerByte - 1] = char(rest ^ (1 << row.bit));
            const QByteArray line = answerLine(1, decodeAnswer(answer), extras);
            QVERIFY2(line.endsWith("  " + QByteArray(row.name) + '\n'), line.constData());
            const QJsonObject o =
                QJsonDocument::fromJson(answerJson(1, decodeAnswer(answer), extras)).object();
            QCOMPARE(o.value("buttons").toArray(), QJsonArray{QString::fromLatin1(row.name)});
        }
    }
}

// Whatever is pressed and however wide the bytes, a default line fits an 80-column console,
// and still names each pressed button once, in the table's order.
void TestCliOutput::everyLineFitsEightyColumns_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<char>("slot");
    QByteArray longestKind;
    for (const PadKindRow& row : padKinds())
        if (qstrlen(row.key) > qsizetype(longestKind.size()))
            longestKind = row.key;
    // The seed's line, and psxpad's adapter's with a slot's letter and the longest kind's key.
    QTest::newRow("the seed's") << QByteArray() << char(0);
    QTest::newRow("a kind") << QByteArray("dualshock2") << char(0);
    QTest::newRow("a slot and the longest kind") << longestKind << 'D';
}

void TestCliOutput::everyLineFitsEightyColumns()
{
    QFETCH(QByteArray, kind);
    QFETCH(char, slot);
    AnswerExtras extras;
    extras.kind = kind.isEmpty() ? nullptr : kind.constData();
    extras.slot = slot;
    int longest = 0;
    for (int buttons = 0; buttons < 0x10000; ++buttons) {
        const ControllerState state =
            decodeAnswer(byteList({255, 255, buttons & 0xff, buttons >> 8, 255, 255, 255, 255}));
        const QByteArray line = answerLine(99999.999, state, extras);
        if (!kind.isEmpty())
            QVERIFY2(line.contains(QByteArray(kind) + "  255,255,"), line.constData());
        longest = std::max(longest, int(line.size()) - 1);
        QVERIFY2(line.size() - 1 <= 80, line.constData());
    }
    qInfo("the longest line: %d columns", longest);
}

void TestCliOutput::answerJsonIsOneObjectPerLine()
{
    const QByteArray json =
        answerJson(1.25, decodeAnswer(byteList({115, 90, 254, 191, 1, 2, 3, 0})));
    QVERIFY(json.endsWith("}\n"));
    QCOMPARE(json.count('\n'), 1);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    const QJsonObject o = doc.object();
    QCOMPARE(o.keys().size(), 6);
    QCOMPARE(o.value("time").toDouble(), 1.25);
    QCOMPARE(o.value("bytes").toArray(), (QJsonArray{115, 90, 254, 191, 1, 2, 3, 0}));
    QCOMPARE(o.value("id").toInt(), 115);
    QCOMPARE(o.value("status").toInt(), 90);
    // 254: bit 0 of byte 3 is 0, Select pressed; 191: bit 6 of byte 4, Cross.
    QCOMPARE(o.value("buttons").toArray(), (QJsonArray{"Select", "Cross"}));
    // Bytes 5 and 6 are the right stick, 7 and 8 the left.
    QCOMPARE(o.value("axes").toObject(), (QJsonObject{{"rx", 1}, {"ry", 2}, {"lx", 3}, {"ly", 0}}));
    // The order in which people read them, not the alphabet's.
    QVERIFY(json.startsWith("{\"time\":1.250,\"bytes\":["));
}

void TestCliOutput::pressures_data()
{
    QTest::addColumn<bool>("carried");
    QTest::addColumn<QByteArray>("damage");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("a DualShock 2 in pressure mode")
        << true << QByteArray()
        << QByteArray("   2.000  121,90,255,191,128,128,128,128  p 0,1,2,3,4,5,255,7,8,9,10,11  "
                      "Cross\n")
        << QByteArray(",\"pressure\":{\"right\":0,\"left\":1,\"up\":2,\"down\":3,"
                      "\"triangle\":4,\"circle\":5,\"cross\":255,\"square\":7,\"l1\":8,"
                      "\"r1\":9,\"l2\":10,\"r2\":11}}\n");
    // A pad that gave no pressures this time (unplugged, a DualShock) says so, never zeros.
    QTest::newRow("an answer without pressures")
        << false << QByteArray()
        << QByteArray("   2.000  121,90,255,191,128,128,128,128  p none  Cross\n")
        << QByteArray(",\"pressure\":null}\n");
    // A damaged exchange is marked where a reader of the line looks last, and by a key in JSON.
    QTest::newRow("a damaged exchange")
        << false << QByteArray("no ACK")
        << QByteArray("   2.000  121,90,255,191,128,128,128,128  p none  Cross  damaged: no ACK\n")
        << QByteArray(",\"pressure\":null,\"damage\":\"no ACK\"}\n");
}

void TestCliOutput::pressures()
{
    QFETCH(bool, carried);
    QFETCH(QByteArray, damage);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, json);
    const Pressures values{0, 1, 2, 3, 4, 5, 255, 7, 8, 9, 10, 11};
    AnswerExtras extras;
    extras.withPressures = true;
    extras.pressures = carried ? &values : nullptr;
    extras.damage = damage.isEmpty() ? nullptr : damage.constData();
    const ControllerState state = decodeAnswer(byteList({121, 90, 255, 191, 128, 128, 128, 128}));
    QCOMPARE(answerLine(2, state, extras), line);
    const QByteArray object = answerJson(2, state, extras);
    QVERIFY2(object.endsWith(json), object.constData());
    QJsonParseError error;
    QJsonDocument::fromJson(object, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
}

void TestCliOutput::answerTimes_data()
{
    QTest::addColumn<QList<qint64>>("us");
    QTest::addColumn<qint64>("median");
    QTest::addColumn<qint64>("p99");
    QTest::addColumn<qint64>("max");
    QTest::newRow("none") << QList<qint64>{} << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("one") << QList<qint64>{7} << qint64(7) << qint64(7) << qint64(7);
    QTest::newRow("odd count, unsorted")
        << QList<qint64>{30, 10, 20} << qint64(20) << qint64(30) << qint64(30);
    QTest::newRow("even count: between the middle two")
        << QList<qint64>{40, 10, 30, 20} << qint64(25) << qint64(40) << qint64(40);
    // 100 values 1..100: p99 is the 99th; one outlier of 200 values stays above it.
    QList<qint64> hundred;
    for (qint64 i = 100; i >= 1; --i)
        hundred << i;
    QTest::newRow("hundred") << hundred << qint64(50) << qint64(99) << qint64(100);
    QList<qint64> twoHundred;
    for (qint64 i = 1; i <= 199; ++i)
        twoHundred << 1000;
    twoHundred << 90000;
    QTest::newRow("one slow answer in 200 is above p99")
        << twoHundred << qint64(1000) << qint64(1000) << qint64(90000);
    QTest::newRow("even count: the middle two's mean rounds down")
        << QList<qint64>{1, 2} << qint64(1) << qint64(2) << qint64(2);
    QTest::newRow("p99 of ten is the last")
        << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << qint64(5) << qint64(10) << qint64(10);
    QList<qint64> thousand;
    for (qint64 i = 1000; i >= 1; --i)
        thousand << i;
    QTest::newRow("p99 of 1..1000 is the 990th")
        << thousand << qint64(500) << qint64(990) << qint64(1000);
}

void TestCliOutput::answerTimes()
{
    QFETCH(QList<qint64>, us);
    QFETCH(qint64, median);
    QFETCH(qint64, p99);
    QFETCH(qint64, max);
    const SeriesSummary t = summarizeSeries(std::vector<qint64>(us.begin(), us.end()));
    QCOMPARE(t.median, median);
    QCOMPARE(t.p99, p99);
    QCOMPARE(t.max, max);
}

void TestCliOutput::summary_data()
{
    QTest::addColumn<qint64>("sent");
    QTest::addColumn<qint64>("answered");
    QTest::addColumn<qint64>("unanswered");
    QTest::addColumn<qint64>("notSent");
    QTest::addColumn<qint64>("stalled");
    QTest::addColumn<qint64>("awaited");
    QTest::addColumn<bool>("lost");
    QTest::addColumn<QList<qint64>>("us");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("every poll answered")
        << qint64(3) << qint64(3) << qint64(0) << qint64(0) << qint64(0) << qint64(0) << false
        << QList<qint64>{2100, 1900, 2500}
        << QByteArray("psxpad-cli: 3 polls sent, 3 answers, 0 unanswered\n"
                      "psxpad-cli: answer time: median 2.100 ms, p99 "
                      "2.500 ms, max 2.500 ms\n")
        << 0;
    QTest::newRow("one, singular") << qint64(1) << qint64(1) << qint64(0) << qint64(0) << qint64(0)
                                   << qint64(0) << false << QList<qint64>{1}
                                   << QByteArray("psxpad-cli: 1 poll sent, 1 answer, 0 unanswered\n"
                                                 "psxpad-cli: answer time: median 0.001 ms, p99 "
                                                 "0.001 ms, max 0.001 ms\n")
                                   << 0;
    QTest::newRow("silent device") << qint64(4) << qint64(0) << qint64(4) << qint64(0) << qint64(0)
                                   << qint64(0) << false << QList<qint64>{}
                                   << QByteArray("psxpad-cli: 4 polls sent, 0 answers, 4 "
                                                 "unanswered\n"
                                                 "psxpad-cli: answer time: no answers\n")
                                   << 1;
    QTest::newRow("lost and back: every sent poll answered, still a failure")
        << qint64(5) << qint64(5) << qint64(0) << qint64(3) << qint64(0) << qint64(0) << true
        << QList<qint64>{1000, 1000, 1000, 1000, 1000}
        << QByteArray("psxpad-cli: 5 polls sent, 5 answers, 0 unanswered\n"
                      "psxpad-cli: 3 polls not sent: the port was gone\n"
                      "psxpad-cli: answer time: median 1.000 ms, p99 "
                      "1.000 ms, max 1.000 ms\n")
        << 1;
    QTest::newRow("a stalled line: every sent poll answered, still a failure")
        << qint64(2) << qint64(2) << qint64(0) << qint64(1) << qint64(4) << qint64(0) << false
        << QList<qint64>{1000, 3000}
        << QByteArray("psxpad-cli: 2 polls sent, 2 answers, 0 unanswered\n"
                      "psxpad-cli: 1 poll not sent: the port was gone\n"
                      "psxpad-cli: 4 polls not sent: the line is stalled\n"
                      "psxpad-cli: answer time: median 2.000 ms, p99 "
                      "3.000 ms, max 3.000 ms\n")
        << 1;
    QTest::newRow("stalled once, nothing else: a failure")
        << qint64(3) << qint64(3) << qint64(0) << qint64(0) << qint64(1) << qint64(0) << false
        << QList<qint64>{1000, 1000, 1000}
        << QByteArray("psxpad-cli: 3 polls sent, 3 answers, 0 unanswered\n"
                      "psxpad-cli: 1 poll not sent: the line is stalled\n"
                      "psxpad-cli: answer time: median 1.000 ms, p99 "
                      "1.000 ms, max 1.000 ms\n")
        << 1;
    QTest::newRow("stopped while the last poll was out: not a failure")
        << qint64(2) << qint64(1) << qint64(0) << qint64(0) << qint64(0) << qint64(1) << false
        << QList<qint64>{1500}
        << QByteArray("psxpad-cli: 2 polls sent, 1 answer, 0 unanswered\n"
                      "psxpad-cli: the last poll was still awaiting its answer when the run was "
                      "stopped\n"
                      "psxpad-cli: answer time: median 1.500 ms, p99 "
                      "1.500 ms, max 1.500 ms\n")
        << 0;
}

void TestCliOutput::summary()
{
    QFETCH(qint64, sent);
    QFETCH(qint64, answered);
    QFETCH(qint64, unanswered);
    QFETCH(qint64, notSent);
    QFETCH(qint64, stalled);
    QFETCH(qint64, awaited);
    QFETCH(bool, lost);
    QFETCH(QList<qint64>, us);
    QFETCH(QByteArray, text);
    QFETCH(int, exitCode);
    PollTally tally;
    tally.sent = sent;
    tally.answered = answered;
    tally.unanswered = unanswered;
    tally.notSent = notSent;
    tally.stalled = stalled;
    tally.awaited = awaited;
    tally.portLost = lost;
    tally.answerUs.assign(us.begin(), us.end());
    QCOMPARE(summaryText(tally), text);
    QCOMPARE(exitCodeFor(tally), exitCode);
    // Standard error is a console too: no summary line may wrap in the default 80 columns.
    for (const QByteArray& line : summaryText(tally).split('\n'))
        QVERIFY2(line.size() <= 80, line.constData());
}

// Every poll answered, but not as asked: damaged on the bus, or without the pressures the run
// is for. Each is said in the summary and fails the run on its own; polls held back behind a
// slow batch are said, and fail nothing by themselves.
void TestCliOutput::answeredButNotWhole_data()
{
    QTest::addColumn<qint64>("damaged");
    QTest::addColumn<qint64>("withoutPressure");
    QTest::addColumn<qint64>("busy");
    QTest::addColumn<QByteArray>("said");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("one damaged")
        << qint64(1) << qint64(0) << qint64(0)
        << QByteArray("psxpad-cli: 1 answer damaged on the bus, each marked on its line\n") << 1;
    QTest::newRow("without pressures")
        << qint64(0) << qint64(4) << qint64(0)
        << QByteArray("psxpad-cli: 4 answers without pressures: the pad has none\n") << 1;
    QTest::newRow("held back behind a version-1 adapter's batch: said, no failure")
        << qint64(0) << qint64(0) << qint64(2)
        << QByteArray("psxpad-cli: 2 polls not sent: the adapter still owed an answer\n") << 0;
}

void TestCliOutput::answeredButNotWhole()
{
    QFETCH(qint64, damaged);
    QFETCH(qint64, withoutPressure);
    QFETCH(qint64, busy);
    QFETCH(QByteArray, said);
    QFETCH(int, exitCode);
    PollTally tally;
    tally.sent = tally.answered = 4;
    for (int i = 0; i < 4; ++i)
        tally.answerUs.push_back(1000);
    QCOMPARE(exitCodeFor(tally), 0);
    tally.damaged = damaged;
    tally.withoutPressure = withoutPressure;
    tally.busy = busy;
    const QByteArray text = summaryText(tally);
    QVERIFY2(text.contains(said), text.constData());
    QCOMPARE(exitCodeFor(tally), exitCode);
    for (const QByteArray& line : text.split('\n'))
        QVERIFY2(line.size() <= 80, line.constData());
}

// The program says what the README says a number means: the two must not drift apart.
void TestCliOutput::errorMeaningsAreTheReadmes()
{
    const QMap<int, QString> readme = readmeErrorTable();
    QVERIFY2(readme.size() >= 9, "the README's table of error numbers was not found");
    for (auto it = readme.cbegin(); it != readme.cend(); ++it) {
        const PortErrorMeaning m = portErrorMeaning(it.key());
        QCOMPARE(QString::fromUtf8(m.meaning), it.value());
        QVERIFY2(!m.remedy.isEmpty(), qPrintable(QString::number(it.key())));
    }
    QVERIFY(portErrorMeaning(0).meaning.isEmpty());
    QVERIFY(portErrorMeaning(EPROTO).meaning.isEmpty());
}

void TestCliOutput::openErrorNamesThePortNumberAndMeaning_data()
{
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("line");
#ifdef Q_OS_WIN
    QTest::newRow("busy or denied (ERROR_ACCESS_DENIED)")
        << QString(ComPortReason::Open) << 5
        << QByteArray("psxpad-cli: cannot open COM5: Unable to open com port (win error code: 5): "
                      "busy or access denied: another program holds the port; close the program "
                      "that holds it (a serial monitor, a terminal), or replug the adapter\n");
    QTest::newRow("no such port (ERROR_FILE_NOT_FOUND)")
        << QString(ComPortReason::Open) << 2
        << QByteArray("psxpad-cli: cannot open COM5: Unable to open com port (win error code: 2): "
                      "no such port; check the name (Device Manager, Ports (COM & LPT), lists "
                      "them); plug the adapter in\n");
    QTest::newRow("Linux's busy means nothing here: the link's message alone")
        << QString(ComPortReason::Open) << 16
        << QByteArray("psxpad-cli: cannot open COM5: Unable to open com port (win error code: "
                      "16)\n");
#else
    QTest::newRow("busy, with the port in the remedy")
        << QString(ComPortReason::Open) << EBUSY
        << QByteArray("psxpad-cli: cannot open /dev/ttyUSB0: Unable to open com port (win error "
                      "code: 16): busy: another program holds the port; fuser -v /dev/ttyUSB0 "
                      "names it; close it, or stop ModemManager probing a new /dev/ttyACM0\n");
    QTest::newRow("no such port")
        << QString(ComPortReason::Open) << ENOENT
        << QByteArray("psxpad-cli: cannot open /dev/ttyUSB0: Unable to open com port (win error "
                      "code: 2): no such port; check the name (ls /dev/ttyUSB* /dev/ttyACM*); "
                      "plug the adapter in\n");
    QTest::newRow("a number the table lacks: the link's message alone")
        << QString(ComPortReason::SetCommState) << EPROTO
        << QByteArray("psxpad-cli: cannot open /dev/ttyUSB0: SetCommState function failed (win "
                      "error code: 71)\n");
#endif
}

void TestCliOutput::openErrorNamesThePortNumberAndMeaning()
{
    QFETCH(QString, reason);
    QFETCH(int, code);
    QFETCH(QByteArray, line);
#ifdef Q_OS_WIN
    const QString port = QStringLiteral("COM5");
#else
    const QString port = QStringLiteral("/dev/ttyUSB0");
#endif
    QCOMPARE(openErrorLine(port, EComPort(reason.toStdString(), code)), line);
}

void TestCliOutput::lossLineNamesTheReasonNumberAndMeaning_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("said");
    const QByteArray lost = "psxpad-cli: pad lost: ReadFile function failed (win error code: ";
#ifdef Q_OS_WIN
    const QByteArray goesOn = "; polling goes on and reopens it when the adapter is back\n";
    // What wine's vanished device fails the next write with (ERROR_NOT_READY).
    QTest::newRow("not ready") << 21
                               << lost + "21): the device is not ready: it went away (unplugged)" +
                                      goesOn;
#else
    const QByteArray goesOn = "; polling goes on and reopens it once its name is made anew\n";
    QTest::newRow("hung up") << EIO
                             << lost + QByteArray::number(EIO) +
                                    "): the device went away (unplugged)" + goesOn;
#endif
    // A number the table lacks is given bare; the meaning of another is never borrowed.
    QTest::newRow("unknown number") << 9999 << lost + "9999)" + goesOn;
    QTest::newRow("no number") << 0 << lost + "0)" + goesOn;
}

void TestCliOutput::lossLineNamesTheReasonNumberAndMeaning()
{
    QFETCH(int, code);
    QFETCH(QByteArray, said);
    QCOMPARE(lossLine("pad", LineLoss{code}), said);
}

QTEST_GUILESS_MAIN(TestCliOutput)
#include "tst_cli_output.moc"
