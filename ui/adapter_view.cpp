// SPDX-License-Identifier: MIT
#include "adapter_view.h"

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "beside_placement.h"
#include "capture_button.h"
#include "capture_files.h"
#include "capture_recorder.h"
#include "guided_test_tap.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QThread>

namespace
{
// The one capture the pad window can have under way.
CaptureRecorder& captureRecorder()
{
    static CaptureRecorder recorder;
    return recorder;
}

void startCapture(TForm1& form1, TForm3& form3, CaptureButton& button, const QString& vcdPath)
{
    // Told from within the session's handling of an answer: the message waits for the event
    // loop, so that its dialog runs no loop of its own in the middle of the session's work.
    const auto tell = [&form3, &button, vcdPath](bool ok, const QString& why) {
        button.setRecording(false);
        QMetaObject::invokeMethod(
            &form3,
            [&form3, ok, why, vcdPath] {
                if (ok)
                    QMessageBox::information(&form3, QStringLiteral("Rögzítés"),
                                             QStringLiteral("A busz %1 cseréje elmentve:\n%2\n%3")
                                                 .arg(kCaptureExchanges)
                                                 .arg(vcdPath, captureTablePath(vcdPath)));
                else
                    QMessageBox::warning(&form3, QStringLiteral("Rögzítés"),
                                         QStringLiteral("A rögzítés nem sikerült. ") + why);
            },
            Qt::QueuedConnection);
    };
    if (!captureRecorder().start(form1.Adapter, vcdPath, tell)) {
        tell(false, QStringLiteral("Ez az adapter nem tudja rögzíteni a buszt (a firmware "
                                   "3-as protokollverziótól tudja)."));
        return;
    }
    button.setRecording(captureRecorder().running());
}

// Beside the monitor window, without taking the keyboard, or under it where there is no room.
void showPadWindowBeside()
{
    const bool under = placeBeside(Form3, Form2);
    Form3->setAttribute(Qt::WA_ShowWithoutActivating);
    // Lowered before it is shown, it never covers the monitor window: an X server without a
    // window manager keeps the order windows were given. A window manager may raise a window
    // it maps all the same, and Windows brings a window it lowers to the front when it
    // activates it, so the monitor window is raised over it once it is shown.
    if (under)
        Form3->lower();
    Form3->show();
    if (under)
        Form2->raise();
}

} // namespace

void AdapterView::adapterFound(const AdapterSignature& signature)
{
    tapAdapter(signature);
    if (!Form3)
        return;
    Form3->showSignature(signature);
    // Found during the exit procedure, or before the monitor window took over, it stays hidden.
    if (Form3->isVisible() || !Form2 || !Form2->isVisible() || Form2->exiting())
        return;
    Form2->setToolTip(kPadWindowKeyTip);
    // It may come up seconds after the connect, on discovery's second try: the keyboard stays
    // where the user has it.
    showPadWindowBeside();
}

bool bringUpPadWindow()
{
    if (!Form1 || !Form2 || !Form3 || !Form1->Adapter.extended() || Form2->exiting())
        return false;
    if (!Form3->isVisible())
        showPadWindowBeside();
    // Asked for by name: it comes to the front, over the monitor window if it must.
    Form3->raise();
    Form3->activateWindow();
    return true;
}

void AdapterView::showPadInfo(const PadInfo& info)
{
    tapPadInfo(info);
    if (Form3)
        Form3->showPadInfo(info);
}

void AdapterView::showFullPoll(const FullPoll& poll)
{
    tapFullPoll(poll);
    if (Form3)
        Form3->showFullPoll(poll);
}

void AdapterView::showMotors(const MotorState& motors)
{
    tapMotors(motors);
    if (Form3)
        Form3->showMotors(motors);
}

void AdapterView::showCounters(const BusCounters& counters)
{
    if (Form3)
        Form3->showCounters(counters);
}

void AdapterView::requestDone(const AdapterExchange& exchange)
{
    captureRecorder().requestDone(exchange);
    tapExchange(exchange);
}

void AdapterView::adapterGone()
{
    captureRecorder().abandon();
    tapAdapterGone();
    if (!Form3)
        return;
    Form3->showNoPad();
    Form3->showMotors({});
}

void AdapterView::motorsResent(const MotorState& motors)
{
    Q_UNUSED(motors);
    if (Form3)
        Form3->showMotorsResent();
}

void connectPadWindow(TForm1& form1, TForm3& form3)
{
    QObject::connect(&form3, &TForm3::modeRequested, &form1, [&form1](PadMode mode, bool pressure) {
        form1.Adapter.requestMode(mode, pressure);
    });
    QObject::connect(&form3, &TForm3::motorsRequested, &form1,
                     [&form1](MotorState motors) { form1.Adapter.requestMotors(motors); });
    QObject::connect(&form3, &TForm3::countersResetRequested, &form1,
                     [&form1] { form1.Adapter.requestCountersReset(); });
    if (auto* capture = form3.findChild<CaptureButton*>(QStringLiteral("CaptureButton1")))
        QObject::connect(capture, &CaptureButton::captureRequested, &form1,
                         [&form1, &form3, capture](const QString& vcdPath) {
                             startCapture(form1, form3, *capture, vcdPath);
                         });
}

void leaveAdapterBeforeClose(TForm1& form1)
{
    if (!form1.ComPort1.connected() || form1.ComPort1.lost())
        return;
    if (!form1.Adapter.leave(form1.ComPort1, sessionNowMs()))
        return;
    // The answers come through the line's notification, so the loop runs meanwhile; what the
    // user does then waits. The mode takes longest; the others follow it in one batch.
    const QDeadlineTimer deadline(kModeTimeLimitMs + 2 * kAnswerTimeLimitMs);
    while (!form1.Adapter.leftConfirmed() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(1);
    }
}

qint64 sessionNowMs()
{
    return QDeadlineTimer::current().deadline();
}
