// SPDX-License-Identifier: MIT
#include "display_scenario.h"

#include "bench_clock.h"
#include "bench_rig.h"
#include "controller_state.h"
#include "varied_report.h"

// Times showAnswer and answerDone together, one sample per round, and hands the samples to
// summarize; count must not be negative, as it sizes the vector.
Summary measureDisplayAlone(BenchRig& rig, int count)
{
    ControllerDisplay& display = rig.form2().display();
    std::vector<qint64> costs(std::size_t(count), 0);
    for (int i = 0; i < count; ++i) {
        // Decoded before the clock starts, so decoding is not in the cost. Each report index
        // serves three rounds: i = 0, 1, 2 use 0 and i = 3 uses 1.
        const ControllerState state = decodeAnswer(variedReport(i / 3));
        const qint64 start = monotonicUs();
        display.showAnswer(state);
        display.answerDone();
        costs[std::size_t(i)] = monotonicUs() - start;
    }
    return summarize(std::move(costs));
}
