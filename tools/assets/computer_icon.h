// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>

// A desktop computer, size x size pixels (32 for the window icon), as an indexed image of at most
// 16 colours.
QImage drawComputerIcon(int size = 32);
