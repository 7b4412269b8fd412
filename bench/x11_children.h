// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

class BenchDevice;

// Hidden arguments that turn the benchmark into one of its runs under the private X server:
//   psxpad-bench --x11-floor-child SERVER_PID POLLS
//   psxpad-bench --x11-tool-child SERVER_PID POLLS rest|others
inline constexpr char kX11ToolArg[] = "--x11-tool-child";
inline constexpr char kX11FloorArg[] = "--x11-floor-child";
inline constexpr char kX11RestPart[] = "rest";
inline constexpr char kX11OthersPart[] = "others";

inline constexpr int kLineBytesPerSecond = 5760; // 57600 baud, 8N1: 10 bits a byte

// The tool's windows against the device. "rest": the cost of a poll at rest. "others": the cost
// of a poll with every shape changing, the tool's CPU while the device floods at the line's
// rate, and the exit procedure while it floods at full speed. Each measured stretch is followed
// by a short one that counts what was painted. Figures on standard output (child_figures.h).
int runX11ToolChild(int argc, char** argv, BenchDevice& device, pid_t serverPid, int polls,
                    const char* part);

// The floor window alone: the cost of one flash, then what a flash paints.
int runX11FloorChild(int argc, char** argv, pid_t serverPid, int polls);
