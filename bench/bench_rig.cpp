// SPDX-License-Identifier: MIT
#include "bench_rig.h"

#include "bench_clock.h"
#include "bench_device.h"
#include "error_report.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

BenchRig::BenchRig(BenchDevice& device) : m_device(device)
{
    // A box left open would stall the run; each report is recorded and answered instead.
    ErrorReport::setBoxHook([this](QMessageBox& box) {
        m_reports.append(box.text());
        QTimer::singleShot(0, &box, [&box] { box.button(QMessageBox::Ok)->click(); });
    });
    m_form1 = std::make_unique<TForm1>();
    Form1 = m_form1.get();
    m_form2 = std::make_unique<TForm2>();
    Form2 = m_form2.get();
    m_form1->show();

    // Connected after the window's own handler, so it runs once the answer has been shown.
    connect(&m_form1->ComPort1, &SerialLink::rxChar, this, [this](int) { afterReceive(); });
}

BenchRig::~BenchRig()
{
    m_form2->Timer1->stop();
    ErrorReport::setBoxHook({});
    m_form2.reset();
    m_form1.reset();
    Form2 = nullptr;
    Form1 = nullptr;
}

bool BenchRig::connectWindows()
{
    m_form1->ComboBox1->setEditText(m_device.devicePath());
    m_form1->Button1->click();
    if (!m_form1->ComPort1.connected()) {
        m_error = QStringLiteral("connect failed: ") + m_reports.join(QLatin1Char(' '));
        return false;
    }
    // Scenarios decide when polls go out.
    m_form2->Timer1->stop();
    if (!QTest::qWaitForWindowExposed(m_form2.get(), 5000)) {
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
    if (m_form2->Shape16->brushColor() != clNone)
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
