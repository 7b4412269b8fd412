// SPDX-License-Identifier: MIT
#include "flood_schedule.h"

#include <QTest>

// Checks when a flood schedule says bytes are due, with time passed in as plain microsecond
// numbers, so no test sleeps or reads a clock. One test pins the first due moment to the
// microsecond; the other walks two simulated seconds and compares the sum taken with the rate.
// Both call start() before they ask for anything else.
class TestFloodSchedule : public QObject
{
    Q_OBJECT
private slots:
    void firstBytesFallDue_data();
    void firstBytesFallDue();
    void takesTheRateWhateverTheLooks_data();
    void takesTheRateWhateverTheLooks();
};

void TestFloodSchedule::firstBytesFallDue_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("blockUs");
    QTest::addColumn<qint64>("firstDueUs");
    QTest::addColumn<qint64>("dueThen");
    // 1e6 / 5760 = 173.6 us: the first byte is whole at 174 us.
    QTest::newRow("byte by byte at 5760") << 5760 << 0 << qint64(174) << qint64(1);
    // 5760 * 0.001 = 5.76 bytes by the end of the first block, of which the 5 whole ones are due.
    QTest::newRow("1 ms blocks at 5760") << 5760 << 1000 << qint64(1000) << qint64(5);
    // A byte takes 1000 us here, so the blocks ending at 300, 600 and 900 us hold nothing whole;
    // the fourth, at 1200 us, has the first byte.
    QTest::newRow("block shorter than a byte") << 1000 << 300 << qint64(1200) << qint64(1);
    QTest::newRow("one a second") << 1 << 0 << qint64(1000000) << qint64(1);
}

void TestFloodSchedule::firstBytesFallDue()
{
    QFETCH(int, rate);
    QFETCH(int, blockUs);
    QFETCH(qint64, firstDueUs);
    QFETCH(qint64, dueThen);
    constexpr qint64 kStartUs = 5000000;
    FloodSchedule schedule(rate, blockUs);
    schedule.start(kStartUs);
    QCOMPARE(schedule.nextDueUs(), kStartUs + firstDueUs);
    QCOMPARE(schedule.takeDue(kStartUs + firstDueUs - 1), qint64(0));
    QCOMPARE(schedule.takeDue(kStartUs + firstDueUs), dueThen);
    // Taken once only.
    QCOMPARE(schedule.takeDue(kStartUs + firstDueUs), qint64(0));
    QVERIFY(schedule.nextDueUs() > kStartUs + firstDueUs);
}

void TestFloodSchedule::takesTheRateWhateverTheLooks_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("blockUs");
    QTest::addColumn<int>("lookEveryUs");
    QTest::newRow("looked at each due time") << 5760 << 0 << 0;
    QTest::newRow("blocks, looked at each due time") << 5760 << 1000 << 0;
    QTest::newRow("looked at late, every 7 ms") << 5760 << 0 << 7000;
    QTest::newRow("blocks, looked at every 333 us") << 20000 << 1000 << 333;
}

void TestFloodSchedule::takesTheRateWhateverTheLooks()
{
    QFETCH(int, rate);
    QFETCH(int, blockUs);
    QFETCH(int, lookEveryUs);
    constexpr qint64 kStartUs = 1000;
    constexpr qint64 kSpanUs = 2000000;
    FloodSchedule schedule(rate, blockUs);
    schedule.start(kStartUs);
    qint64 total = 0;
    qint64 looks = 0;
    auto look = [&](qint64 now) {
        const qint64 due = schedule.takeDue(now);
        total += due;
        looks += due > 0;
    };
    // With lookEveryUs at 0 the walk jumps to nextDueUs(), which must move past now after each
    // take or the loop never ends.
    for (qint64 now = kStartUs; now < kStartUs + kSpanUs;
         now = lookEveryUs > 0 ? now + lookEveryUs : schedule.nextDueUs())
        look(now);
    // With 7 ms looks the loop's last one falls 1995000 us after the start; this one collects the
    // remaining 5 ms.
    look(kStartUs + kSpanUs);
    // Every byte of the span, never more than the rate allows.
    QCOMPARE(total, qint64(rate) * kSpanUs / 1000000);
    QCOMPARE(schedule.taken(), total);
    // Looks that found nothing are not counted, so this is one per block (2000000 / 1000 = 2000)
    // or one per byte (5760 * 2 = 11520).
    if (lookEveryUs == 0)
        QCOMPARE(looks, blockUs > 0 ? kSpanUs / blockUs : total);
}

QTEST_APPLESS_MAIN(TestFloodSchedule)
#include "tst_flood_schedule.moc"
