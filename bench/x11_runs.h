// SPDX-License-Identifier: MIT
#pragma once

struct BenchResults;

struct X11Plan {
    int rounds = 3; // a floor run and a run of the tool at rest each
    int pollsPerRun = 50;
    int changePolls = 100; // every shape changing
};

// Starts the private X server and runs under it, one after the other and each in a process of
// its own: in turns the floor window and the tool at rest, `rounds` times, the floor window once
// more, then the tool's other runs. Fills results.x11 and results.flood; what failed goes to
// results.problems.
void runX11Figures(BenchResults& results, const X11Plan& plan);
