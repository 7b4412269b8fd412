// SPDX-License-Identifier: MIT
#include "adapter_leave.h"

#include "adapter_session.h"
#include "serial_link.h"
#include "session_clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

void leaveAdapterBeforeClose(SerialLink& line, AdapterSession& session)
{
    if (!line.connected() || line.lost())
        return;
    if (!session.leave(line, sessionNowMs()))
        return;
    // The answers come through the line's notification, so the loop runs meanwhile; what the
    // user does then waits. The mode takes longest; the others follow it in one batch.
    const QDeadlineTimer deadline(kModeTimeLimitMs + 2 * kAnswerTimeLimitMs);
    while (!session.leftConfirmed() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(1);
    }
}
