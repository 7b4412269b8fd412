// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>

// The controller seen from above on white, 240 x 164, in colour.
QImage drawControllerPicture();
