// SPDX-License-Identifier: MIT
#include "pad_window_wiring.h"

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "adapter_view.h"
#include "beside_placement.h"
#include "error_report.h"

#include <QShortcut>

namespace
{

// Beside the monitor window, without taking the keyboard, or under it where there is no room.
void showPadWindowBeside(TForm3& pad, TForm2& monitor)
{
    const bool under = placeBeside(&pad, &monitor);
    pad.setAttribute(Qt::WA_ShowWithoutActivating);
    // Lowered before it is shown, it never covers the monitor window: an X server without a
    // window manager keeps the order windows were given. A window manager may raise a window
    // it maps all the same, and Windows brings a window it lowers to the front when it
    // activates it, so the monitor window is raised over it once it is shown.
    if (under)
        pad.lower();
    pad.show();
    if (under)
        monitor.raise();
}

void adapterFound(TForm2& monitor, TForm3& pad, const AdapterSignature& signature)
{
    pad.showSignature(signature);
    // Found during the exit procedure, or before the monitor window took over, it stays hidden.
    if (pad.isVisible() || !monitor.isVisible() || monitor.exiting())
        return;
    monitor.setToolTip(kPadWindowKeyTip);
    pad.startConnection();
    // It may come up seconds after the connect, on discovery's second try: the keyboard stays
    // where the user has it.
    showPadWindowBeside(pad, monitor);
}

// With psxpad's own adapter: the pad window, closed or behind another, opens or comes to the
// front, placed as when it first opened, with what it showed when it was closed.
void bringUpPadWindow(TForm1& connection, TForm2& monitor, TForm3& pad)
{
    if (!connection.Adapter.extended() || monitor.exiting())
        return;
    if (!pad.isVisible())
        showPadWindowBeside(pad, monitor);
    // Asked for by name: it comes to the front, over the monitor window if it must.
    pad.raise();
    pad.activateWindow();
}

} // namespace

void wirePadWindow(TForm1& form1, TForm2& form2, TForm3& form3)
{
    const AdapterView* view = &form1.adapterView();
    QObject::connect(view, &AdapterView::found, &form3,
                     [&form2, &form3](const AdapterSignature& signature) {
                         adapterFound(form2, form3, signature);
                     });
    QObject::connect(view, &AdapterView::padInfoArrived, &form3, &TForm3::showPadInfo);
    QObject::connect(view, &AdapterView::fullPollArrived, &form3, &TForm3::showFullPoll);
    QObject::connect(view, &AdapterView::motorsArrived, &form3, &TForm3::showMotors);
    QObject::connect(view, &AdapterView::countersArrived, &form3, &TForm3::showCounters);
    QObject::connect(view, &AdapterView::gone, &form3, &TForm3::showAdapterGone);
    QObject::connect(view, &AdapterView::motorsWrittenAgain, &form3, &TForm3::showMotorsResent);

    QObject::connect(&form3, &TForm3::modeRequested, &form1, [&form1](PadMode mode, bool pressure) {
        form1.Adapter.requestMode(mode, pressure);
    });
    QObject::connect(&form3, &TForm3::motorsRequested, &form1,
                     [&form1](MotorState motors) { form1.Adapter.requestMotors(motors); });
    QObject::connect(&form3, &TForm3::countersResetRequested, &form1,
                     [&form1] { form1.Adapter.requestCountersReset(); });

    // The pad window, once closed, comes back without a new connection.
    auto* padWindowKey = new QShortcut(QKeySequence(kPadWindowKey), &form2);
    QObject::connect(padWindowKey, &QShortcut::activated, &form3, [&form1, &form2, &form3] {
        guarded([&] { bringUpPadWindow(form1, form2, form3); });
    });
    QObject::connect(&form2, &TForm2::windowsClosing, &form3, &TForm3::close);
}
