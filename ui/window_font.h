// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

// The windows' font: "MS Sans Serif" at 11 pixels, or a sans with the same metrics where that
// font is not installed.
void applyWindowFont(QWidget* window);
