// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The firmware image to run when none is named: the one installed beside the program
// (<prefix>/share/psxpad), else the one in the build tree.
QString defaultFirmwarePath();
