// SPDX-License-Identifier: MIT
#pragma once

#include "Unit1.h"
#include "Unit2.h"
#include "window_fixture.h"

#include <QObject>
#include <QStringList>

#include <functional>

class BenchDevice;

// Both windows as start-up makes them, connected through their own connect button to the
// benchmark's device, which runs in a process of its own, with the monitor window shown and
// exposed.
class BenchRig : public QObject
{
    Q_OBJECT
public:
    explicit BenchRig(BenchDevice& device);
    ~BenchRig() override;

    // Connects the way a user does and waits until the monitor window can really paint. False
    // with errorString() set when any of it fails.
    bool connectWindows();
    QString errorString() const { return m_error; }

    BenchDevice& device() { return m_device; }
    TForm1& form1() { return *m_windows.form1; }
    TForm2& form2() { return *m_windows.form2; }
    // Texts of the error reports raised since the start; each was answered with OK.
    QStringList reports() const { return m_windows.unexpectedReports; }

    // Runs after every receive notification that completed an answer the device wrote, once the
    // answer is on the screen: the time since the device wrote it, in microseconds.
    std::function<void(qint64 latencyUs)> onAnswerShown;
    int answersShown() const { return m_answers; }
    // Receive notifications handled since the start, answer or not.
    qint64 notifications() const { return m_notifications; }

private:
    void afterReceive();

    BenchDevice& m_device;
    // The box hook answers each error report with OK and keeps its text: a box left open would
    // stall the run.
    Windows m_windows;
    qint64 m_answersSeen = 0;
    int m_answers = 0;
    qint64 m_notifications = 0;
    QString m_error;
};
