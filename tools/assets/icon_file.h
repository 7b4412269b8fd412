// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>

class QImage;

// A Windows .ico holding the frames: the small ones (up to 48 pixels) as 32-bit bitmaps with their
// transparency mask, which every reader of icons draws; the larger ones as PNG, which Windows
// reads since Vista, at a fraction of a bitmap's bytes (a 256-pixel bitmap alone is 260 kB).
// Empty when a frame is not square or larger than 256 pixels.
QByteArray iconFile(const QList<QImage>& frames);
