#pragma once

#include <QImage>

// A desktop computer, 32 x 32, as an indexed image of at most 16 colours.
QImage drawComputerIcon();
