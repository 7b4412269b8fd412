#pragma once

#include <QStringList>

// The serial ports the system knows, as names the link accepts: each port's device path in the
// order the system returns them, then the live simulated ports, sorted.
QStringList availablePortNames();
