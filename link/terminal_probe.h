#pragma once

#include <QString>

// The device path a port name stands for: a path as given, a bare name under /dev.
QString devicePathForPort(const QString& name);

// Checks, without creating, truncating or writing anything, that path is a terminal nobody holds
// exclusively. Only a character device is opened at all (and closed again at once), so a FIFO or
// a regular file is never touched. Returns 0 or the errno that describes why it is not usable.
int probeTerminal(const QString& path);
