// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

// Whether a character device is a pseudo-terminal's device side (the slave).
bool isPseudoTerminalSlave(dev_t device);
// The controller side (the master) of a pseudo-terminal, by device number: /dev/ptmx and the
// old BSD-style /dev/ptyXX.
bool isPseudoTerminalMaster(dev_t device);

// The first process that has the terminal `device` open, as far as /proc lets this user see; 0
// when none. The holder of the same pseudo-terminal's master is its device, not a competitor, and
// ownFd, this process's own descriptor on it, does not count.
pid_t findPortHolder(dev_t device, int ownFd = -1);
