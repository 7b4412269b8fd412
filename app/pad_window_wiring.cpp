// SPDX-License-Identifier: MIT
#include "pad_window_wiring.h"

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "adapter_view.h"
#include "beside_placement.h"
#include "capture_files.h"
#include "capture_recorder.h"
#include "error_report.h"
#include "pad_kinds.h"

#include <QMessageBox>
#include <QShortcut>

#include <optional>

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

// The one capture the pad window can have under way.
CaptureRecorder& captureRecorder()
{
    static CaptureRecorder recorder;
    return recorder;
}

void startCapture(TForm1& connection, TForm3& pad, const QString& vcdPath)
{
    // Told from within the session's handling of an answer: the message waits for the event
    // loop, so that its dialog runs no loop of its own in the middle of the session's work.
    const auto tell = [&pad, vcdPath](bool ok, const QString& why) {
        pad.showCapturing(false);
        QMetaObject::invokeMethod(
            &pad,
            [&pad, ok, why, vcdPath] {
                if (ok)
                    QMessageBox::information(&pad, QStringLiteral("Rögzítés"),
                                             QStringLiteral("A busz %1 cseréje elmentve:\n%2\n%3")
                                                 .arg(kCaptureExchanges)
                                                 .arg(vcdPath, captureTablePath(vcdPath)));
                else
                    QMessageBox::warning(&pad, QStringLiteral("Rögzítés"),
                                         QStringLiteral("A rögzítés nem sikerült. ") + why);
            },
            Qt::QueuedConnection);
    };
    if (!captureRecorder().start(connection.Adapter, vcdPath, tell)) {
        tell(false, QStringLiteral("Ez az adapter nem tudja rögzíteni a buszt (a firmware "
                                   "3-as protokollverziótól tudja)."));
        return;
    }
    pad.showCapturing(captureRecorder().running());
}

// The multitap's slot whose pad the pad window shows. Slot A stays the slot polled, so the
// monitor window goes on showing its pad as it shows any pad; the other slots are polled beside
// it, and the one chosen feeds the pad window in place of slot A's answers.
struct SlotChoice {
    bool multitap = false;
    int chosen = 0;
    // Slot A's latest pad info: the session asks for it only when the pad's ID changes, so slot A
    // chosen again is shown with it.
    std::optional<PadInfo> slotAInfo;
};

SlotChoice& slotChoice()
{
    static SlotChoice choice;
    return choice;
}

void showSlotChoice(TForm1& connection, TForm3& pad)
{
    const SlotChoice& choice = slotChoice();
    pad.showSlots(choice.multitap && connection.Adapter.reachesSlots(),
                  connection.Adapter.slotsHoldingPad(), choice.chosen);
}

void forgetSlots(TForm1& connection, TForm3& pad)
{
    slotChoice() = SlotChoice{};
    connection.Adapter.setPollAllSlots(false);
    showSlotChoice(connection, pad);
}

void tapAnswered(TForm1& connection, TForm3& pad, const FullPoll& poll)
{
    SlotChoice& choice = slotChoice();
    choice.multitap = !poll.damaged() && static_cast<std::uint8_t>(poll.padBytes.at(0)) ==
                                             padKindRow(PadKind::Multitap).id;
    if (!choice.multitap)
        choice.chosen = 0;
    connection.Adapter.setPollAllSlots(choice.multitap);
    showSlotChoice(connection, pad);
}

void chooseSlot(TForm1& connection, TForm3& pad, int slot)
{
    if (slotChoice().chosen == slot)
        return;
    slotChoice().chosen = slot;
    // What the window knew of the other slot's pad does not hold for this one.
    pad.showNoPad();
    if (slot == 0 && slotChoice().slotAInfo)
        pad.showPadInfo(*slotChoice().slotAInfo);
    showSlotChoice(connection, pad);
}

bool slotAShown()
{
    return slotChoice().chosen == 0;
}

} // namespace

void wirePadWindow(TForm1& form1, TForm2& form2, TForm3& form3)
{
    const AdapterView* view = &form1.adapterView();
    QObject::connect(view, &AdapterView::exchangeDone, &form3, [](const AdapterExchange& exchange) {
        captureRecorder().requestDone(exchange);
    });
    QObject::connect(view, &AdapterView::gone, &form3, [] { captureRecorder().abandon(); });
    QObject::connect(view, &AdapterView::found, &form3,
                     [&form1, &form2, &form3](const AdapterSignature& signature) {
                         forgetSlots(form1, form3);
                         if (form1.Adapter.reachesSlots())
                             form1.Adapter.requestTapPoll();
                         adapterFound(form2, form3, signature);
                     });
    QObject::connect(view, &AdapterView::padInfoArrived, &form3, [&form3](const PadInfo& info) {
        slotChoice().slotAInfo = info;
        if (slotAShown())
            form3.showPadInfo(info);
    });
    QObject::connect(view, &AdapterView::fullPollArrived, &form3, [&form3](const FullPoll& poll) {
        if (slotAShown())
            form3.showFullPoll(poll);
    });
    QObject::connect(view, &AdapterView::tapPollArrived, &form3,
                     [&form1, &form3](const FullPoll& poll) { tapAnswered(form1, form3, poll); });
    QObject::connect(view, &AdapterView::slotPollArrived, &form3,
                     [&form1, &form3](int slot, const FullPoll& poll) {
                         showSlotChoice(form1, form3);
                         if (!slotAShown() && slot == slotChoice().chosen)
                             form3.showFullPoll(poll);
                     });
    QObject::connect(view, &AdapterView::gone, &form3,
                     [&form1, &form3] { forgetSlots(form1, form3); });
    QObject::connect(view, &AdapterView::motorsArrived, &form3, &TForm3::showMotors);
    QObject::connect(view, &AdapterView::countersArrived, &form3, &TForm3::showCounters);
    QObject::connect(view, &AdapterView::gone, &form3, &TForm3::showAdapterGone);
    QObject::connect(view, &AdapterView::motorsWrittenAgain, &form3, &TForm3::showMotorsResent);

    // The session's mode and motors go to slot A, the slot polled: another slot's controls
    // would set the wrong pad, so they reach nothing.
    QObject::connect(&form3, &TForm3::modeRequested, &form1, [&form1](PadMode mode, bool pressure) {
        if (slotAShown())
            form1.Adapter.requestMode(mode, pressure);
    });
    QObject::connect(&form3, &TForm3::motorsRequested, &form1, [&form1](MotorState motors) {
        if (slotAShown())
            form1.Adapter.requestMotors(motors);
    });
    QObject::connect(&form3, &TForm3::slotChosen, &form1,
                     [&form1, &form3](int slot) { chooseSlot(form1, form3, slot); });
    QObject::connect(&form3, &TForm3::countersResetRequested, &form1,
                     [&form1] { form1.Adapter.requestCountersReset(); });
    QObject::connect(
        &form3, &TForm3::captureRequested, &form1,
        [&form1, &form3](const QString& vcdPath) { startCapture(form1, form3, vcdPath); });

    // The pad window, once closed, comes back without a new connection.
    auto* padWindowKey = new QShortcut(QKeySequence(kPadWindowKey), &form2);
    QObject::connect(padWindowKey, &QShortcut::activated, &form3, [&form1, &form2, &form3] {
        guarded([&] { bringUpPadWindow(form1, form2, form3); });
    });
    QObject::connect(&form2, &TForm2::windowsClosing, &form3, &TForm3::close);
}
