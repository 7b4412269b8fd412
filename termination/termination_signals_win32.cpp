// SPDX-License-Identifier: MIT
#include "termination_signals.h"

#include <QWinEventNotifier>

#include <windows.h>

namespace
{

// The system ends the process this long after a console's close, log-off or shut-down event,
// counted from the handler's return at the latest; the program gets nearly all of it to finish
// in order.
constexpr DWORD kClosingWaitMs = 4000;

// The console calls its handlers on a thread of its own: they only set an event, which the event
// loop watches. Made once and kept for the life of the process, so that a handler still waiting
// never sees them closed.
HANDLE stopEvent = nullptr;
HANDLE endedEvent = nullptr;

BOOL WINAPI consoleControl(DWORD type)
{
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        SetEvent(stopEvent);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // Returning ends the process at once: wait for the program to be done first.
        SetEvent(stopEvent);
        WaitForSingleObject(endedEvent, kClosingWaitMs);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

struct TerminationSignals::Private {
    QWinEventNotifier notifier;
    bool valid = false;
};

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    if (!stopEvent)
        stopEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!endedEvent)
        endedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!stopEvent || !endedEvent)
        return;
    ResetEvent(stopEvent);
    ResetEvent(endedEvent);
    d->notifier.setHandle(stopEvent);
    connect(&d->notifier, &QWinEventNotifier::activated, this, [this] { emit received(); });
    d->notifier.setEnabled(true);
    // A program started in a process group of its own inherits Ctrl-C as ignored; it is taken
    // here like Ctrl-Break.
    SetConsoleCtrlHandler(nullptr, FALSE);
    d->valid = SetConsoleCtrlHandler(consoleControl, TRUE) != 0;
}

TerminationSignals::~TerminationSignals()
{
    if (!d->valid)
        return;
    d->notifier.setEnabled(false);
    SetEvent(endedEvent);
    SetConsoleCtrlHandler(consoleControl, FALSE);
}

bool TerminationSignals::isValid() const
{
    return d->valid;
}
