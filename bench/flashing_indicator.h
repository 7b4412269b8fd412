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
