#include "bench_rig.h"

#include "error_report.h"
#include "monotonic_clock.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

BenchRig::BenchRig()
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
    connect(&m_sim, &SimController::answerWritten, this, [this](qint64 us) { m_writtenUs = us; });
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
    if (!m_sim.start()) {
        m_error = QStringLiteral("simulator: ") + m_sim.errorString();
        return false;
    }
    m_form1->ComboBox1->setEditText(m_sim.devicePath());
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
    // a partial one leaves it red.
    if (m_writtenUs < 0 || m_form2->Shape16->brushColor() != clNone)
        return;
    const qint64 latency = monotonicUs() - m_writtenUs;
    m_writtenUs = -1;
    ++m_answers;
    if (onAnswerShown)
        onAnswerShown(latency);
}
