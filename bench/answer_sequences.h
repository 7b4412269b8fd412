// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

// A controller at rest: analogue mode, no button pressed, both sticks centred.
QByteArray restReport();

// The k-th of a sequence of 8-byte answers in which every button bit and every axis keeps
// changing, so that each new report repaints shapes in the other colour.
QByteArray variedReport(int k);

// The k-th of a sequence in which every button bit and every axis differs from the report
// before: all buttons pressed and all released in turn, the axes moving by 37 each time.
QByteArray flippingReport(int k);
