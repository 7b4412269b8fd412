// SPDX-License-Identifier: MIT
#pragma once

#include <QList>

#include <sys/types.h>

// The processes of a process group, as /proc lists them now.
QList<pid_t> groupMembers(pid_t group);

// Removes the serial ports' lock files that name one of pids: processes this program ended by
// signal, which run no destructor and so leave their ports locked. A lock left so in the
// system's sticky lock folder is one no other user may remove, and that user's program then
// cannot open a port that reuses the name (a pseudo-terminal's number).
void removeLocksOf(const QList<pid_t>& pids);
