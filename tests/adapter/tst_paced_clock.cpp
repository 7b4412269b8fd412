// SPDX-License-Identifier: MIT
#include "avr_board.h"
#include "paced_clock.h"

#include <QTest>

class TestPacedClock : public QObject
{
    Q_OBJECT
private slots:
    void targetFollowsRealTime_data();
    void targetFollowsRealTime();
    void longStallIsGivenUp();
    void behindIsRealTimeTheBoardHasNotRun_data();
    void behindIsRealTimeTheBoardHasNotRun();
};

void TestPacedClock::targetFollowsRealTime_data()
{
    QTest::addColumn<quint32>("frequency");
    QTest::addColumn<qint64>("elapsedUs");
    QTest::addColumn<quint64>("target");
    QTest::newRow("at start") << quint32(16000000) << qint64(0) << quint64(5000);
    QTest::newRow("one microsecond: 16 cycles") << quint32(16000000) << qint64(1) << quint64(5016);
    QTest::newRow("just under the stall limit")
        << quint32(16000000) << qint64(199999) << quint64(5000 + 3199984);
    QTest::newRow("8 MHz: one microsecond is 8 cycles")
        << quint32(8000000) << qint64(1) << quint64(5008);
    QTest::newRow("8 MHz, just under the stall limit")
        << quint32(8000000) << qint64(199999) << quint64(5000 + 1599992);
}

void TestPacedClock::targetFollowsRealTime()
{
    QFETCH(quint32, frequency);
    QFETCH(qint64, elapsedUs);
    QFETCH(quint64, target);
    PacedClock clock(200000, frequency);
    clock.start(1000000, 5000);
    // The board has kept up to where the clock started.
    QCOMPARE(clock.targetCycle(1000000 + elapsedUs, 5000), target);
    QCOMPARE(clock.stalls(), 0);
}

void TestPacedClock::longStallIsGivenUp()
{
    PacedClock clock(200000);
    clock.start(0, 0);
    // Half a second without a run: the board is not raced through it.
    QCOMPARE(clock.targetCycle(500000, 1000), quint64(1000));
    QCOMPARE(clock.stalls(), 1);
    // From there on real time counts again from the board's cycle.
    QCOMPARE(clock.targetCycle(500010, 1000), quint64(1000 + 160));
    // A board that has kept up is no stall, however long the run.
    QCOMPARE(clock.targetCycle(10500010, 160000000 + 1000), quint64(1000 + 160 + 160000000));
    QCOMPARE(clock.stalls(), 1);
}

void TestPacedClock::behindIsRealTimeTheBoardHasNotRun_data()
{
    QTest::addColumn<quint32>("frequency");
    QTest::addColumn<qint64>("elapsedUs");
    QTest::addColumn<quint64>("cycle");
    QTest::addColumn<qint64>("behindUs");
    QTest::newRow("kept up") << quint32(16000000) << qint64(1000) << quint64(5000 + 16000)
                             << qint64(0);
    QTest::newRow("ahead by a step")
        << quint32(16000000) << qint64(1000) << quint64(5000 + 16160) << qint64(0);
    QTest::newRow("not run for 15 ms")
        << quint32(16000000) << qint64(20000) << quint64(5000 + 80000) << qint64(15000);
    QTest::newRow("8 MHz, not run for 15 ms")
        << quint32(8000000) << qint64(20000) << quint64(5000 + 40000) << qint64(15000);
}

void TestPacedClock::behindIsRealTimeTheBoardHasNotRun()
{
    QFETCH(quint32, frequency);
    QFETCH(qint64, elapsedUs);
    QFETCH(quint64, cycle);
    QFETCH(qint64, behindUs);
    PacedClock clock(200000, frequency);
    clock.start(1000000, 5000);
    QCOMPARE(clock.behindUs(1000000 + elapsedUs, cycle), behindUs);
    // Only looked at: the target and the stalls are as they were.
    QCOMPARE(clock.targetCycle(1000000 + elapsedUs, cycle),
             quint64(5000 + std::uint64_t(elapsedUs) * (frequency / 1000000)));
    QCOMPARE(clock.stalls(), 0);
}

QTEST_GUILESS_MAIN(TestPacedClock)
#include "tst_paced_clock.moc"
