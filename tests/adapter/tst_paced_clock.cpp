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
};

void TestPacedClock::targetFollowsRealTime_data()
{
    QTest::addColumn<qint64>("elapsedUs");
    QTest::addColumn<quint64>("target");
    QTest::newRow("at start") << qint64(0) << quint64(5000);
    QTest::newRow("one microsecond: 16 cycles") << qint64(1) << quint64(5016);
    QTest::newRow("just under the stall limit") << qint64(199999) << quint64(5000 + 3199984);
}

void TestPacedClock::targetFollowsRealTime()
{
    QFETCH(qint64, elapsedUs);
    QFETCH(quint64, target);
    PacedClock clock(200000);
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
    QCOMPARE(clock.targetCycle(10500010, AvrBoard::usToCycles(10000000) + 1000),
             quint64(1000 + 160 + 160000000));
    QCOMPARE(clock.stalls(), 1);
}

QTEST_GUILESS_MAIN(TestPacedClock)
#include "tst_paced_clock.moc"
