// SPDX-License-Identifier: MIT
#include "connected_windows.h"

#include "bench_device.h"
#include "cpu_time.h"
#include "paint_counter.h"
#include "result_rows.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

// Drives both windows against the benchmark's device and measures what a run of polls costs.
// Connecting leaves the poll timer stopped; measurePolls starts it and counts its ticks, while
// each receive notification updates the answer counters that the measurement reads.
ConnectedWindows::ConnectedWindows(BenchDevice& device) : m_device(device)
{
    // Connected after the window's own handler, so it runs once the answer has been shown.
    QObject::connect(&m_windows.form1->ComPort1, &SerialLink::rxChar, this,
                     [this](int) { afterReceive(); });
}

ConnectedWindows::~ConnectedWindows()
{
    m_windows.form2->Timer1->stop();
}

QString ConnectedWindows::connect()
{
    // An empty string means success, here and in what this method returns.
    const QString why = m_windows.connectOrSayWhy(m_device.devicePath());
    if (!why.isEmpty())
        return why;
    m_windows.form2->Timer1->stop();
    if (!QTest::qWaitForWindowExposed(m_windows.form2.get(), 5000))
        return QStringLiteral("the monitor window was never exposed");
    return {};
}

void ConnectedWindows::afterReceive()
{
    // The activity indicator is back to neutral only when this notification completed an answer;
    // a partial one leaves it red. The device counts an answer before writing it.
    ++m_notifications;
    if (m_windows.form2->Shape16->brushColor() != clNone)
        return;
    const qint64 written = m_device.seen().answers.load(std::memory_order_acquire);
    // The indicator can be neutral without a new answer, so the device's count decides. If it rose
    // by two since the last look, one shown answer is counted, timed from the latest write.
    if (written <= m_answersSeen)
        return;
    const qint64 latency = monotonicUs() - m_device.seen().lastAnswerUs.load();
    m_answersSeen = written;
    ++m_answers;
    if (onAnswerShown)
        onAnswerShown(latency);
}

PollCost ConnectedWindows::measurePolls(int warmup, int polls, pid_t serverPid,
                                        PaintCounter* paints)
{
    PollCost run;
    PollTimer* timer = form2().Timer1;
    QEventLoop loop;
    // Ends the wait if ticks stop coming. With 10 warm-up polls, 100 measured and a 100 ms
    // interval it fires after 16200 ms. The loop is its context, so it cannot fire once this
    // method has returned.
    QTimer::singleShot((warmup + polls + 2) * timer->interval() + 5000, &loop, [&] {
        run.error = QStringLiteral("the poll timer stopped ticking");
        loop.quit();
    });
    CostMeter meter(serverPid);
    int ticks = 0;
    PollCost start;
    const auto connection = QObject::connect(timer, &PollTimer::timeout, &loop, [&] {
        ++ticks;
        // With a warm-up of 10 and 100 polls, measuring runs from tick 10 to tick 110. The warm-up
        // must be at least 1, as ticks is already 1 at the first comparison.
        if (ticks == warmup) {
            // Holds the running totals at the start, to be subtracted at the end.
            start = {{}, 0, m_answers, m_notifications, m_device.seen().floodBytes.load(), {}};
            if (paints)
                paints->take();
            meter.begin();
        } else if (ticks == warmup + polls) {
            run.cost = meter.end();
            run.polls = polls;
            run.answers = m_answers - start.answers;
            run.notifications = m_notifications - start.notifications;
            run.deviceBytes = m_device.seen().floodBytes.load() - start.deviceBytes;
            loop.quit();
        }
    });
    // The timer is left running afterwards.
    if (!timer->isActive())
        timer->start();
    loop.exec();
    QObject::disconnect(connection);
    return run;
}

bool connectOrReport(ConnectedWindows& windows, Results& results)
{
    const QString why = windows.connect();
    if (!why.isEmpty())
        results.problems.append(why);
    return why.isEmpty();
}

void ConnectedWindows::reportErrors(Results& results) const
{
    for (const QString& report : m_windows.unexpectedReports)
        results.problems.append(QStringLiteral("error report: ") + report);
}
