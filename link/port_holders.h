// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

// Whether a character device is a pseudo-terminal's device side (the slave), and which one.
bool isPseudoTerminalSlave(dev_t device);
// The controller side (the master) of a pseudo-terminal, by device number: /dev/ptmx and the
// old BSD-style /dev/ptyXX.
bool isPseudoTerminalMaster(dev_t device);

// The first process, this one included, that has the terminal `device` open, as far as /proc
// lets this user see (another user's processes are invisible unless we are root); 0 when none.
// A process that holds the master of the same pseudo-terminal is its device, not a competitor,
// and is never returned, even when it keeps the slave open as well. ownFd, a descriptor of this
// process on the device, is not counted.
pid_t findPortHolder(dev_t device, int ownFd = -1);
