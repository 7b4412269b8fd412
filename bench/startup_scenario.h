// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

// The hidden argument that turns the benchmark into a start-up child.
inline constexpr char kStartupChildArg[] = "--startup-child";

// In the child: starts the program the way its own start-up does and prints, on the first paint
// of the connection window, the microseconds since launchedUs (CLOCK_MONOTONIC, taken by the
// parent just before it started this process). Returns the exit code.
int runStartupChild(int argc, char** argv, qint64 launchedUs);

// In the parent: runs the child `runs` times, one after the other. Microseconds from launch to
// first paint, one per successful run; a failed run sets error and ends the series.
std::vector<qint64> measureStartup(int runs, QString* error);
