// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>

// A desktop computer, size x size pixels (32 for the window icon), as an indexed image of at most
// 16 colours. Every size is drawn on a pixel grid of its own (16, 24, 32 or 48 cells, larger
// sizes whole multiples of the 32), so that no frame is a blurred scaling of another; other sizes
// are refused with a null image.
QImage drawComputerIcon(int size = 32);

// The sizes drawComputerIcon draws, smallest first.
QList<int> computerIconSizes();
