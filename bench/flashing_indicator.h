// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

#include <memory>

// The least a poll at rest must draw: a bare window of the monitor window's size with one circle
// where the activity indicator is, turned red and back every intervalMs from now on.
std::unique_ptr<QWidget> makeFlashingIndicator(int intervalMs);
