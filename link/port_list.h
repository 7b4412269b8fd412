// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The serial ports the system knows, as names the link accepts, read anew at every call. Windows:
// the values of HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM, in natural order (COM2 before
// COM10). Linux: each port's device path in the order the system returns them, then, sorted, the
// simulated ports whose simulator still runs, when their folder can be trusted.
QStringList availablePortNames();

// Where a fault met while reading the list goes; the names read before it are still returned.
// The program hands it to its default error report; unset, the fault is only logged.
void setPortListFaultReport(std::function<void(const QString& message)> report);
