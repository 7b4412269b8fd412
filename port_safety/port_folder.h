// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Where simulated controllers announce their ports: $XDG_RUNTIME_DIR/psxpad/ports, or
// /tmp/psxpad-<uid>/ports when XDG_RUNTIME_DIR is unset.
QString simulatedPortFolder();

// Whether the links in folder can be believed: it and the folder above are real directories of
// this user that nobody else may write, so no one could plant links to their own terminals.
bool isTrustedPortFolder(const QString& folder);
