// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Where simulated controllers announce their ports: $XDG_RUNTIME_DIR/psxpad/ports, or
// /tmp/psxpad-<uid>/ports when XDG_RUNTIME_DIR is unset.
QString simulatedPortFolder();
