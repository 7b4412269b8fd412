// SPDX-License-Identifier: MIT
#include "bench_rig.h"

#include "bench_clock.h"
#include "bench_device.h"

#include <QTest>

BenchRig::BenchRig(BenchDevice& device) : m_device(device)
{
    // Connected after the window's own handler, so it runs once the answer has been shown.
    connect(&m_windows.form1->ComPort1, &SerialLink::rxChar, this, [this](int) { afterReceive(); });
}

BenchRig::~BenchRig()
{
    m_windows.form2->Timer1->stop();
}

bool BenchRig::connectWindows()
{
    m_windows.connectTo(m_device.devicePath());
    if (!m_windows.form1->ComPort1.connected()) {
        m_error =
            QStringLiteral("connect failed: ") + m_windows.unexpectedReports.join(QLatin1Char(' '));
        return false;
    }
    // Scenarios decide when polls go out.
    m_windows.form2->Timer1->stop();
    if (!QTest::qWaitForWindowExposed(m_windows.form2.get(), 5000)) {
        m_error = QStringLiteral("the monitor window was never exposed");
        return false;
    }
    return true;
}

void BenchRig::afterReceive()
{
    // The activity indicator is back to neutral only when this notification completed an answer;
    // a partial one leaves it red. The device counts an answer before writing it, so an answer
    // on the screen is always counted already.
    ++m_notifications;
    if (m_windows.form2->Shape16->brushColor() != clNone)
        return;
    const qint64 written = m_device.answersWritten();
    if (written <= m_answersSeen)
        return;
    const qint64 latency = monotonicUs() - m_device.lastAnswerUs();
    m_answersSeen = written;
    ++m_answers;
    if (onAnswerShown)
        onAnswerShown(latency);
}
