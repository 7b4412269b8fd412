// SPDX-License-Identifier: MIT
#include "session_clock.h"

#include <QDeadlineTimer>

qint64 sessionNowMs()
{
    return QDeadlineTimer::current().deadline();
}
