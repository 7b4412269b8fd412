// SPDX-License-Identifier: MIT
#pragma once

#include "result_rows.h"

#include <QString>

#include <sys/types.h>

struct BenchOptions {
    bool quick = false;   // fewer polls
    pid_t xServerPid = 0; // the X server whose CPU share is shown beside the tool's; 0: none
    QString straceFolder; // at-rest: where strace -c of the tool and of the floor go
    // For the QApplication a scenario makes once its helper processes are forked.
    int argc = 0;
    char** argv = nullptr;
};

// The scenarios, each a subcommand of psxpad-bench of the same name; main.cpp says what each
// measures. Each adds its rows, and what did not go as planned, to `results`.
void answersScenario(Results& results, BenchOptions& options);   // answers
void scheduleScenario(Results& results, BenchOptions& options);  // schedule
void startupScenario(Results& results, BenchOptions& options);   // startup
void atRestScenario(Results& results, BenchOptions& options);    // at-rest, under X
void changingScenario(Results& results, BenchOptions& options);  // changing, under X
void floodsScenario(Results& results, BenchOptions& options);    // floods, under X
void padWindowScenario(Results& results, BenchOptions& options); // pad-window
void padBarsScenario(Results& results, BenchOptions& options);   // pad-bars
void lineLogScenario(Results& results, BenchOptions& options);   // line-log

// cli-full-polls: psxpad-cli against the simulated adapter.
void cliFullPollsScenario(Results& results, BenchOptions& options);

// The programs the scenarios start beside the tool, each with its own libraries alone:
// psxpad-bench-floor (floor_main.cpp), the bare window and the floors; psxpad-bench-first-paint
// (tool_first_paint.cpp), the program's start-up.
