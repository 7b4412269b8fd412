#pragma once

struct BenchResults;

// Starts the private X server and runs under it, one after the other: the floor window, the
// tool's windows, the floor window again; each in a process of its own, `polls` polls a stretch.
// Fills results.x11 and results.flood; what failed goes to results.problems.
void runX11Figures(BenchResults& results, int polls);
