#pragma once

#include <sys/types.h>

class BenchDevice;

// Hidden arguments that turn the benchmark into one of its runs under the private X server:
//   psxpad-bench ARG SERVER_PID POLLS
inline constexpr char kX11ToolArg[] = "--x11-tool-child";
inline constexpr char kX11FloorArg[] = "--x11-floor-child";

inline constexpr int kLineBytesPerSecond = 5760; // 57600 baud, 8N1: 10 bits a byte

// The tool's windows against the device: the cost of a poll at rest and with every shape
// changing, the tool's CPU while the device floods at the line's rate, and the exit procedure
// while it floods at full speed. Figures on standard output (child_figures.h).
int runX11ToolChild(int argc, char** argv, BenchDevice& device, pid_t serverPid, int polls);

// The floor window alone: the cost of one flash.
int runX11FloorChild(int argc, char** argv, pid_t serverPid, int polls);
