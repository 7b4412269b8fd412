// SPDX-License-Identifier: MIT
#include "answer_scenario.h"

#include "bench_device.h"
#include "bench_rig.h"
#include "error_report.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace
{
constexpr int kAnswerTimeoutMs = 2000;
}

FastAnswerRun runFastAnswers(BenchRig& rig, int total, int warmup)
{
    FastAnswerRun run;
    // Filled in place: growing it would show up in the resident set being measured.
    run.latenciesUs.assign(std::size_t(std::max(total - warmup, 0)), 0);
    std::size_t filled = 0;
    QEventLoop loop;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    watchdog.setInterval(kAnswerTimeoutMs);
    QObject::connect(&watchdog, &QTimer::timeout, &loop, [&] {
        run.error = QStringLiteral("no answer within %1 ms after %2 answers")
                        .arg(kAnswerTimeoutMs)
                        .arg(run.answers);
        loop.quit();
    });
    auto poll = [&rig] {
        guarded([&rig] { rig.form2().Timer1Timer(); });
    };

    rig.onAnswerShown = [&](qint64 latencyUs) {
        ++run.answers;
        if (run.answers > warmup && filled < run.latenciesUs.size())
            run.latenciesUs[filled++] = latencyUs;
        if (run.answers == 10)
            run.after10 = memoryUsage();
        if (run.answers == 1000)
            run.after1000 = memoryUsage();
        if (run.answers >= total) {
            loop.quit();
            return;
        }
        watchdog.start();
        // From the event loop, not from inside the receive notification that is still running.
        QTimer::singleShot(0, &loop, poll);
    };
    if (!rig.device().answerVaried(3)) {
        run.error = QStringLiteral("the device took no new answer");
        return run;
    }
    watchdog.start();
    poll();
    loop.exec();
    rig.onAnswerShown = {};
    run.latenciesUs.resize(filled);
    run.afterAll = memoryUsage();
    return run;
}
