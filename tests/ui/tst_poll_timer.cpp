// SPDX-License-Identifier: MIT
#include "poll_timer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <unistd.h>

namespace
{

std::unique_ptr<PollTimer> makeTimer(bool fallback)
{
    return std::make_unique<PollTimer>(nullptr, fallback ? PollTimer::Source::QtTimer
                                                         : PollTimer::Source::Kernel);
}

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

double elapsedMs(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

class TestPollTimer : public QObject
{
    Q_OBJECT
private slots:
    void lifecycle_data() { paths(); }
    void lifecycle();
    void setIntervalRestarts_data();
    void setIntervalRestarts();
    void blockedLoopGivesOneTimeout_data() { paths(); }
    void blockedLoopGivesOneTimeout();
    void scheduleDoesNotDrift_data() { paths(); }
    void scheduleDoesNotDrift();

private:
    static void paths()
    {
        QTest::addColumn<bool>("fallback");
        // Windows has no timerfd: its poll timer is always Qt's.
#ifdef Q_OS_LINUX
        QTest::newRow("timerfd") << false;
#endif
        QTest::newRow("QTimer fallback") << true;
    }
};

void TestPollTimer::lifecycle()
{
    QFETCH(bool, fallback);
    const auto timer = makeTimer(fallback);
    QCOMPARE(timer->findChild<QTimer*>() != nullptr, fallback);
    QCOMPARE(timer->findChild<QSocketNotifier*>() != nullptr, !fallback);
    timer->setObjectName(QStringLiteral("Timer1"));
    QCOMPARE(timer->objectName(), QStringLiteral("Timer1"));
    QVERIFY(!timer->isActive());
    QCOMPARE(timer->remainingTime(), -1);

    QSignalSpy ticks(timer.get(), &PollTimer::timeout);
    timer->start(40);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 40);
    const int remaining = timer->remainingTime();
    QVERIFY2(remaining > 20 && remaining <= 40, qPrintable(QString::number(remaining)));
    QVERIFY(ticks.wait(1000));

    timer->stop();
    QVERIFY(!timer->isActive());
    QCOMPARE(timer->remainingTime(), -1);
    ticks.clear();
    QTest::qWait(120);
    QCOMPARE(ticks.count(), 0);

    // Setting the interval of a stopped timer does not start it; start() keeps the interval.
    timer->setInterval(30);
    QVERIFY(!timer->isActive());
    QCOMPARE(timer->remainingTime(), -1);
    timer->start();
    QCOMPARE(timer->interval(), 30);
    QVERIFY(ticks.wait(1000));
    QVERIFY(timer->isActive());
}

void TestPollTimer::setIntervalRestarts_data()
{
    QTest::addColumn<bool>("fallback");
    QTest::addColumn<int>("newInterval");
#ifdef Q_OS_LINUX
    QTest::newRow("timerfd, shorter") << false << 200;
    QTest::newRow("timerfd, same") << false << 300;
#endif
    QTest::newRow("QTimer fallback, shorter") << true << 200;
    QTest::newRow("QTimer fallback, same") << true << 300;
}

void TestPollTimer::setIntervalRestarts()
{
    QFETCH(bool, fallback);
    QFETCH(int, newInterval);
    const auto timer = makeTimer(fallback);
    timer->start(300);
    QTest::qWait(150);
    const int before = timer->remainingTime();
    QVERIFY2(before <= 160, qPrintable(QString::number(before)));
    timer->setInterval(newInterval);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), newInterval);
    const int after = timer->remainingTime();
    QVERIFY2(after > newInterval - 20 && after <= newInterval,
             qPrintable(QStringLiteral("%1 after %2").arg(after).arg(before)));
}

void TestPollTimer::blockedLoopGivesOneTimeout()
{
    QFETCH(bool, fallback);
    const auto timer = makeTimer(fallback);
    constexpr int interval = 50;
    QElapsedTimer clock;
    std::vector<double> ticks;
    connect(timer.get(), &PollTimer::timeout, this, [&] {
        ticks.push_back(elapsedMs(clock));
        // Over three ticks go by while the loop is blocked, as under a modal box.
        if (ticks.size() == 1)
            sleepMs(3 * interval + interval * 3 / 10);
    });
    clock.start();
    timer->start(interval);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 3, 2000);
    timer->stop();
    // One timeout once the loop is free again, then the next tick on its own time.
    QVERIFY2(
        ticks[2] - ticks[1] > 5,
        qPrintable(
            QStringLiteral("ticks at %1, %2 and %3 ms").arg(ticks[0]).arg(ticks[1]).arg(ticks[2])));
    QVERIFY2(ticks[2] >= 4.8 * interval, qPrintable(QString::number(ticks[2])));
}

void TestPollTimer::scheduleDoesNotDrift()
{
    QFETCH(bool, fallback);
    const auto timer = makeTimer(fallback);
    constexpr int interval = 20;
    constexpr int count = 20;
    constexpr int work = 5;
    QElapsedTimer clock;
    std::vector<double> at;
    connect(timer.get(), &PollTimer::timeout, this, [&] {
        at.push_back(elapsedMs(clock));
        if (int(at.size()) == count)
            timer->stop();
        // Work in each slot must not push the next ticks later.
        sleepMs(work);
    });
    clock.start();
    timer->start(interval);
    QTRY_COMPARE_WITH_TIMEOUT(int(at.size()), count, 2000);
    QVERIFY2(at.back() >= count * interval - 1, qPrintable(QString::number(at.back())));
    // How late each tick of the second half is against its own slot on the schedule. A timer
    // that counts each interval from the end of the slot's work is late by i * work at tick i:
    // 50 to 100 ms here, a median of 75. A loaded machine's late wake-ups make single ticks late
    // and do not add up on a schedule that keeps its own time, so the median stays small.
    std::vector<double> late;
    for (int i = count / 2; i < count; ++i)
        late.push_back(at[size_t(i)] - (i + 1) * interval);
    std::nth_element(late.begin(), late.begin() + late.size() / 2, late.end());
    const double median = late[late.size() / 2];
    QVERIFY2(median < count * work / 4, qPrintable(QString::number(median)));
}

QTEST_MAIN(TestPollTimer)
#include "tst_poll_timer.moc"
