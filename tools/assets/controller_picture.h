// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The psxpad developers
#pragma once

#include <QImage>

// The controller seen from above on white, 240 x 164, in colour.
QImage drawControllerPicture();
