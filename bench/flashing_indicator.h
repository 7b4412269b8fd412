// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

#include <memory>

class IndicatorCircle;

// A bare window of the monitor window's size with one circle where the activity indicator is.
class IndicatorWindow : public QWidget
{
public:
    IndicatorWindow();
    // Paints the circle red or back to the window's colour before it returns.
    void flash(bool red);

private:
    IndicatorCircle* m_circle;
};

// The least a poll at rest must draw: the indicator turned red and back every intervalMs from
// now on.
std::unique_ptr<QWidget> makeFlashingIndicator(int intervalMs);

// The floor programs (psxpad-bench-floor).
// The flashing indicator in a window of its own, until ended.
int runFloorWindow(int argc, char** argv, int intervalMs);
// The same with a line: at every tick the poll byte written to port, the indicator back once
// the 8-byte answer has been read.
int runSerialFloor(int argc, char** argv, int intervalMs, const char* port);
