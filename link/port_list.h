// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

// The serial ports the system knows, as names the link accepts: each port's device path in the
// order the system returns them, then, sorted, the simulated ports whose simulator still runs,
// when their folder can be trusted.
QStringList availablePortNames();
