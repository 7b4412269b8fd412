// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>

// Where the connection and the monitor window have always stood on a screen large enough: their
// top left corners. The windows' facts for the end-to-end tests are written from these too.
inline constexpr QPoint kConnectWindowPlace{415, 167};
inline constexpr QPoint kMonitorWindowPlace{487, 51};
