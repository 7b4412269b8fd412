// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

struct ControllerState;

// One answer as a line of standard output, newline included. seconds is the time since the
// port opened.
//
// Text: the time, the 8 bytes as the "Answers:" box shows them, and the names of the buttons
// whose bit is 1, in the order of the button table:
//    12.345  115,90,255,255,128,128,128,128  Select R3 L3 Start ...
QByteArray answerLine(double seconds, const ControllerState& state);
// JSON, one object per line, for scripts:
//   {"time":12.345,"bytes":[...],"id":115,"status":90,"buttons":[...],
//    "axes":{"lx":128,"ly":128,"rx":128,"ry":128}}
QByteArray answerJson(double seconds, const ControllerState& state);
