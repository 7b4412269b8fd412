// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The device path a port name stands for: a path as given, a bare name under /dev.
QString devicePathForPort(const QString& name);

// Checks, without creating, truncating or writing anything, that path is a terminal nobody holds.
// Only a character device is opened at all (and closed again at once), so a FIFO or a regular file
// is never touched, and a pseudo-terminal's controller side is refused before it is opened (opening
// /dev/ptmx makes a new terminal). A port is busy when another process has it open (see
// findPortHolder) or holds it exclusively (TIOCEXCL). An exclusive flag that nobody holds any more
// is left over from a program that was killed; it is cleared where we may (root may open such a
// terminal, other users are refused by the kernel). Returns 0 or the errno that describes why the
// port is not usable.
int probeTerminal(const QString& path);

// The same checks on a terminal that is already open, as the one who opened it: a pseudo-terminal's
// controller side is no port (ENOTTY).
int checkOpenedTerminal(int fd);
