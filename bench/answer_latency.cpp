// SPDX-License-Identifier: MIT
// answers: answer to screen, the display alone, and the resident set over 10,000 answers.
#include "answer_sequences.h"
#include "bench_device.h"
#include "connected_windows.h"
#include "controller_state.h"
#include "cpu_time.h"
#include "error_report.h"
#include "scenarios.h"
#include "stats.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

namespace
{
constexpr int kAnswers = 10000;
constexpr int kWarmup = 10;
constexpr int kDisplayCalls = 2000;
// Time on the wire of one 8-byte answer at 57600 baud, 8N1: 8 x 10 bits / 57600 per second.
constexpr double kAnswerWireUs = 8 * 10 * 1e6 / 57600;

// VmHWM (peak) and VmRSS (current) from /proc/self/status, KiB.
std::pair<double, double> residentSet()
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return {-1, -1};
    double peak = -1;
    double current = -1;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QByteArray value = line.mid(6).trimmed().split(' ').value(0);
        if (line.startsWith("VmHWM:"))
            peak = value.toDouble();
        else if (line.startsWith("VmRSS:"))
            current = value.toDouble();
    }
    return {peak, current};
}

} // namespace

void answersScenario(Results& results, BenchOptions& options)
{
    BenchDevice device;
    if (!device.start()) {
        results.problems.append(device.errorString());
        return;
    }
    QApplication app(options.argc, options.argv);
    ConnectedWindows windows(device);
    if (!connectOrReport(windows, results))
        return;

    // Polls as fast as the answers come: the next goes out from the event loop once the previous
    // answer is shown, the report changing every third answer. Filled in place: growing the
    // vector would show in the resident set being measured.
    std::vector<qint64> latencies(kAnswers - kWarmup, 0);
    std::size_t filled = 0;
    int answers = 0;
    std::pair<double, double> after10;
    std::pair<double, double> after1000;
    QEventLoop loop;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &loop, [&] {
        results.problems.append(QStringLiteral("no answer within 2 s after %1").arg(answers));
        loop.quit();
    });
    auto poll = [&] {
        watchdog.start(2000);
        guarded([&] { windows.form2().Timer1Timer(); });
    };
    windows.onAnswerShown = [&](qint64 latencyUs) {
        if (++answers > kWarmup && filled < latencies.size())
            latencies[filled++] = latencyUs;
        if (answers == 10)
            after10 = residentSet();
        if (answers == 1000)
            after1000 = residentSet();
        if (answers >= kAnswers)
            loop.quit();
        else // from the event loop, not from inside the notification that is still running
            QTimer::singleShot(0, &loop, poll);
    };
    DeviceMode varied;
    varied.kind = DeviceMode::Varied;
    varied.every = 3;
    if (!device.setMode(varied)) {
        results.problems.append(QStringLiteral("the device took no new answer"));
        return;
    }
    std::fputs("answers as fast as they come...\n", stderr);
    poll();
    loop.exec();
    windows.onAnswerShown = {};
    latencies.resize(filled);
    const auto afterAll = residentSet();
    results.addSeries(QStringLiteral("answer_to_screen"), QStringLiteral("us"), latencies,
                      QStringLiteral("n = %1, offscreen; p99 below the wire time of an answer")
                          .arg(latencies.size()),
                      kAnswerWireUs, true);

    // The display's share, with no line in between.
    std::vector<qint64> costs(kDisplayCalls, 0);
    for (int i = 0; i < kDisplayCalls; ++i) {
        const ControllerState state = decodeAnswer(variedReport(i / 3));
        const qint64 start = monotonicUs();
        windows.form2().display().showAnswer(state);
        windows.form2().display().answerDone();
        costs[std::size_t(i)] = monotonicUs() - start;
    }
    results.addSeries(QStringLiteral("display_alone"), QStringLiteral("us"), costs,
                      QStringLiteral("showAnswer + answerDone, n = 2000"));

    results.add(QStringLiteral("rss_after_10"), QStringLiteral("KiB"), after10.first,
                QStringLiteral("peak; current %1").arg(after10.second));
    results.add(QStringLiteral("rss_after_1000"), QStringLiteral("KiB"), after1000.first,
                QStringLiteral("peak; current %1").arg(after1000.second));
    results.addWithGoal(QStringLiteral("rss_after_10000"), QStringLiteral("KiB"), afterAll.first,
                        after10.first, false,
                        QStringLiteral("peak, goal: no growth; current %1").arg(afterAll.second));
    windows.reportErrors(results);
}
