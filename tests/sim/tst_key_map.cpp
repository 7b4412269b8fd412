// SPDX-License-Identifier: MIT
#include "key_map.h"
#include "sim_options.h"

#include <QTest>

// Checks how single keys change a pad report and how raw terminal input is cut into keys. The
// report tests apply keys to a copy of defaultReport() and compare it, usually whole, so that a
// change in a neighbouring byte fails too; the untouched original goes along in each call. The
// decoder test stands apart: it feeds one KeyDecoder piece by piece, because an unfinished
// sequence is carried from call to call.
class TestKeyMap : public QObject
{
    Q_OBJECT
private slots:
    void buttonKeyFlipsExactlyItsBit_data();
    void buttonKeyFlipsExactlyItsBit();
    void stickKeysMoveOneAxis_data();
    void stickKeysMoveOneAxis();
    void sticksStopAtTheirLimits();
    void spaceReleasesAllAndCentreCentres();
    void otherKeysChangeNothing();
    void decoderJoinsArrowSequencesAcrossReads();
};

// The bits come from the button table, whose rows the decoder's own test checks against the
// answer's layout; here every button must have a key and that key must flip its bit alone.
void TestKeyMap::buttonKeyFlipsExactlyItsBit_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("byteIndex");
    QTest::addColumn<int>("mask");
    for (const ButtonRow& row : buttonTable) {
        // The table counts answer bytes from 1 and the report from 0, hence the minus one. A
        // button without a key still gets its row and fails there on the empty key.
        QTest::newRow(row.name) << keyForButton(row.button) << row.answerByte - 1 << (1 << row.bit);
    }
}

void TestKeyMap::buttonKeyFlipsExactlyItsBit()
{
    QFETCH(QByteArray, key);
    QFETCH(int, byteIndex);
    QFETCH(int, mask);
    QVERIFY2(!key.isEmpty(), "every button needs a key");
    const QByteArray initial = defaultReport();
    QByteArray report = initial;

    QCOMPARE(applyKey(report, key, initial), KeyEffect::Changed);
    QByteArray expected = initial;
    expected[byteIndex] = char(quint8(expected[byteIndex]) & ~mask); // pressed reads as 0
    QCOMPARE(report, expected);

    // The key toggles: pressed a second time, it sets the bit again.
    QCOMPARE(applyKey(report, key, initial), KeyEffect::Changed);
    QCOMPARE(report, initial);
}

void TestKeyMap::stickKeysMoveOneAxis_data()
{
    QTest::addColumn<char>("key");
    QTest::addColumn<int>("byteIndex");
    QTest::addColumn<int>("delta");
    QTest::newRow("left stick up") << 'w' << 7 << -stickStep;
    QTest::newRow("left stick down") << 's' << 7 << stickStep;
    QTest::newRow("left stick left") << 'a' << 6 << -stickStep;
    QTest::newRow("left stick right") << 'd' << 6 << stickStep;
    QTest::newRow("right stick up") << 'i' << 5 << -stickStep;
    QTest::newRow("right stick down") << 'k' << 5 << stickStep;
    QTest::newRow("right stick left") << 'j' << 4 << -stickStep;
    QTest::newRow("right stick right") << 'l' << 4 << stickStep;
}

void TestKeyMap::stickKeysMoveOneAxis()
{
    QFETCH(char, key);
    QFETCH(int, byteIndex);
    QFETCH(int, delta);
    const QByteArray initial = defaultReport();
    QByteArray report = initial;
    QCOMPARE(applyKey(report, QByteArray(1, key), initial), KeyEffect::Changed);
    QByteArray expected = initial;
    // An axis rests at 128, so one step up or left leaves 128 - stickStep.
    expected[byteIndex] = char(128 + delta);
    QCOMPARE(report, expected);
}

void TestKeyMap::sticksStopAtTheirLimits()
{
    const QByteArray initial = defaultReport();
    QByteArray report = initial;
    // Forty steps cover the 128 from the centre to either end once a step is 4 or more; the axis
    // must then stay there, not wrap round.
    for (int i = 0; i < 40; ++i) {
        applyKey(report, "a", initial);
        applyKey(report, "l", initial);
    }
    QCOMPARE(quint8(report[6]), quint8(0));
    QCOMPARE(quint8(report[4]), quint8(255));
}

void TestKeyMap::spaceReleasesAllAndCentreCentres()
{
    const QByteArray initial = defaultReport();
    QByteArray report = initial;
    for (const char* key : {"t", "o", "v", "\x1b[B", "w", "j", "d"})
        applyKey(report, key, initial);
    QCOMPARE(applyKey(report, " ", initial), KeyEffect::Changed);
    // Space resets only the two button bytes, where all ones means nothing is pressed; the sticks
    // stay off centre until c.
    QCOMPARE(report.mid(2, 2), QByteArray("\xff\xff"));
    QVERIFY(report.mid(4) != initial.mid(4));
    QCOMPARE(applyKey(report, "c", initial), KeyEffect::Changed);
    QCOMPARE(report, initial);
}

void TestKeyMap::otherKeysChangeNothing()
{
    const QByteArray initial = defaultReport();
    QByteArray report = initial;
    for (const char* key : {"z", "\x1b", "\x1b[Z", "#"})
        QCOMPARE(applyKey(report, key, initial), KeyEffect::None);
    QCOMPARE(report, initial);
    // 0x04 is what a terminal sends for Ctrl-D.
    QCOMPARE(applyKey(report, "\x04", initial), KeyEffect::Quit);
}

void TestKeyMap::decoderJoinsArrowSequencesAcrossReads()
{
    KeyDecoder decoder;
    // The trailing escape may begin an arrow sequence, so it is held back until more input
    // decides.
    QCOMPARE(decoder.feed("t\x1b"), QList<QByteArray>{"t"});
    QCOMPARE(decoder.feed("["), QList<QByteArray>{});
    // A completes the held escape and bracket. ESC O B, the form of application cursor mode, comes
    // out as ESC [ B, so both spellings give one key.
    QCOMPARE(decoder.feed("Ax\x1bOB"), (QList<QByteArray>{"\x1b[A", "x", "\x1b[B"}));
    // q cannot continue a sequence, so the escape before it becomes a key of its own.
    QCOMPARE(decoder.feed("\x1bq"), (QList<QByteArray>{"\x1b", "q"}));
}

QTEST_APPLESS_MAIN(TestKeyMap)
#include "tst_key_map.moc"
