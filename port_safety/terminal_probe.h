// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The device path a port name stands for: a path as given, a bare name under /dev.
QString devicePathForPort(const QString& name);

// 0 when path is a terminal nobody holds, else the errno that says why not. Only a character device
// is opened (a FIFO or a file is never touched, /dev/ptmx never made anew); busy means another
// process has it open or holds it exclusively. A flag left by a killed holder is cleared.
int probeTerminal(const QString& path);

// The same checks on a terminal already open: a pseudo-terminal's controller side is no port.
int checkOpenedTerminal(int fd);
