// SPDX-License-Identifier: MIT
#include "signal_pipe.h"
#include "termination_signals.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <poll.h>

namespace
{

const int kEndings[] = {SIGINT, SIGTERM, SIGHUP};

bool readable(int fd)
{
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN);
}

void (*handlerOf(int number))(int)
{
    struct sigaction current {
    };
    ::sigaction(number, nullptr, &current);
    return current.sa_handler;
}

} // namespace

class TestTerminationSignals : public QObject
{
    Q_OBJECT
private slots:
    void endings_data();
    void arrivesThroughTheLoop();
    void arrivesThroughTheLoop_data() { endings_data(); }
    void pipeWakesItsReader();
    void pipeWakesItsReader_data() { endings_data(); }
    void burstEndsOnce();
    void defaultsComeBack();
};

void TestTerminationSignals::endings_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

// The handler itself does nothing the program can see: the request is handed to the loop, and a
// second one, later, is a request of its own.
void TestTerminationSignals::arrivesThroughTheLoop()
{
    QFETCH(int, number);
    TerminationSignals endings;
    QVERIFY(endings.isValid());
    QSignalSpy received(&endings, &TerminationSignals::received);

    QCOMPARE(::raise(number), 0);
    QCOMPARE(received.count(), 0);
    QTRY_COMPARE(received.count(), 1);

    QCOMPARE(::raise(number), 0);
    QTRY_COMPARE(received.count(), 2);
    QTest::qWait(50);
    QCOMPARE(received.count(), 2);
}

// A loop of its own sees the descriptor become readable, and takes the arrival exactly once.
void TestTerminationSignals::pipeWakesItsReader()
{
    QFETCH(int, number);
    SignalPipe pipe;
    QVERIFY(pipe.isValid());
    QVERIFY(!readable(pipe.readFd()));
    QVERIFY(!pipe.takeArrived());

    QCOMPARE(::raise(number), 0);
    QVERIFY(readable(pipe.readFd()));
    QVERIFY(pipe.takeArrived());
    QVERIFY(!readable(pipe.readFd()));
    QVERIFY(!pipe.takeArrived());
}

// Signals that come together, before the loop looks, ask for one ending.
void TestTerminationSignals::burstEndsOnce()
{
    TerminationSignals endings;
    QSignalSpy received(&endings, &TerminationSignals::received);
    for (int number : kEndings)
        QCOMPARE(::raise(number), 0);
    QTRY_COMPARE(received.count(), 1);
    QTest::qWait(50);
    QCOMPARE(received.count(), 1);
}

// While it lives the signals are caught; afterwards they end the process as they would have.
void TestTerminationSignals::defaultsComeBack()
{
    for (int number : kEndings)
        QVERIFY(handlerOf(number) == SIG_DFL);
    {
        TerminationSignals endings;
        for (int number : kEndings) {
            QVERIFY(handlerOf(number) != SIG_DFL);
            QVERIFY(handlerOf(number) != SIG_IGN);
        }
    }
    for (int number : kEndings)
        QVERIFY(handlerOf(number) == SIG_DFL);
}

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_termination_signals.moc"
