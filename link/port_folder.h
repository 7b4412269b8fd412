// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Where simulated controllers announce their ports: $XDG_RUNTIME_DIR/psxpad/ports, or
// /tmp/psxpad-<uid>/ports when XDG_RUNTIME_DIR is unset.
QString simulatedPortFolder();

// Whether the links in folder can be believed: the folder and the one above it are real
// directories (no symbolic link) of this user that nobody else may write. Another user could
// otherwise plant a folder, or replace ours, full of links to their own terminals.
bool isTrustedPortFolder(const QString& folder);
