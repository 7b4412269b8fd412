// SPDX-License-Identifier: MIT
#pragma once

#include "cpu_time.h"
#include "driven_windows.h"

#include <QObject>

#include <functional>

class BenchDevice;
class PaintCounter;
struct Results;

// What a stretch of whole poll cycles cost, and what happened over it.
struct PollCost {
    CostSample cost;
    int polls = 0;
    int answers = 0;          // shown by the tool
    qint64 notifications = 0; // receive notifications the tool handled
    qint64 deviceBytes = 0;   // written by a flooding device
    QString error;

    double cpuUsPerPoll() const { return polls > 0 ? double(cost.cpuUs) / polls : -1; }
    double serverUsPerPoll() const
    {
        return polls > 0 && cost.serverUs >= 0 ? double(cost.serverUs) / polls : -1;
    }
    double perSecond(qint64 count) const
    {
        return cost.wallUs > 0 ? double(count) * 1e6 / double(cost.wallUs) : -1;
    }
};

// Both windows as start-up makes them, connected through their own connect button to the
// device process, the monitor window shown and exposed and its timer stopped: the scenarios
// decide when polls go out. Error reports are answered with OK and kept (DrivenWindows).
class ConnectedWindows : public QObject
{
    Q_OBJECT
public:
    explicit ConnectedWindows(BenchDevice& device);
    ~ConnectedWindows() override;

    // Empty when connected, otherwise what went wrong.
    QString connect();

    BenchDevice& device() { return m_device; }
    TForm1& form1() { return *m_windows.form1; }
    TForm2& form2() { return *m_windows.form2; }
    // The error reports the windows raised, as problems.
    void reportErrors(Results& results) const;

    // Runs after every receive notification that completed an answer the device wrote, once the
    // answer is on the screen: the microseconds since the device wrote it.
    std::function<void(qint64 latencyUs)> onAnswerShown;
    int answersShown() const { return m_answers; }
    // Receive notifications handled, answer or not.
    qint64 notifications() const { return m_notifications; }

    // With the monitor window's own timer running, waits `warmup` ticks, then measures `polls`
    // whole poll cycles: from the end of one tick's handler to the end of the handler `polls`
    // ticks later. `paints`, when given, is taken over the same stretch.
    PollCost measurePolls(int warmup, int polls, pid_t serverPid, PaintCounter* paints = nullptr);

private:
    void afterReceive();

    BenchDevice& m_device;
    DrivenWindows m_windows;
    qint64 m_answersSeen = 0;
    int m_answers = 0;
    qint64 m_notifications = 0;
};

// connect(), with what went wrong added to the results' problems; false then.
bool connectOrReport(ConnectedWindows& windows, Results& results);
