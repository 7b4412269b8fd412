// SPDX-License-Identifier: MIT
// 1,000 full polls at 16 ms through psxpad-cli against the adapter's firmware on the simulated
// board: how many go unanswered (none should), and each answer's time beside the least the
// line and the pad's bus allow.

#include "scenarios.h"
#include "summary_reading.h"

#include <QProcess>
#include <QTemporaryDir>

namespace
{

constexpr int kIntervalMs = 16;
constexpr int kPolls = 1000;
constexpr int kQuickPolls = 200;
// A full poll with pressure: 1 request byte out, a 25-byte frame back, 10 bits each at 57600
// baud; then the pad's 21-byte exchange at 125 kHz, 8 bits a byte.
constexpr double kWireMs = (1 + 25) * 10 * 1000.0 / 57600;
constexpr double kBusMs = 21 * 8 * 1000.0 / 125000;

} // namespace

void cliFullPollsScenario(Results& results, BenchOptions& options)
{
    const int polls = options.quick ? kQuickPolls : kPolls;
    QTemporaryDir folder;
    QProcess adapter;
    adapter.start(QStringLiteral(PSXPAD_ADAPTER_SIM_BINARY),
                  {QStringLiteral("--folder"), folder.path(), QStringLiteral("--pressure"),
                   QStringLiteral("cross=200,r2=255")});
    if (!adapter.waitForStarted() || !adapter.waitForReadyRead(10000)) {
        results.problems.append(
            QStringLiteral("cli-full-polls: the simulated adapter did not start"));
        return;
    }
    const QString port = QString::fromLocal8Bit(adapter.readLine()).trimmed();

    QProcess cli;
    cli.start(QStringLiteral(PSXPAD_CLI_BINARY),
              {QStringLiteral("--pressure"), QStringLiteral("--count"), QString::number(polls),
               QStringLiteral("--interval"), QString::number(kIntervalMs), port});
    // The answers themselves are not wanted here, only the summary; reading them keeps the pipe
    // from filling.
    QByteArray out;
    while (!cli.waitForFinished(100))
        out += cli.readAllStandardOutput();
    out += cli.readAllStandardOutput();
    const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
    adapter.terminate();
    adapter.waitForFinished();

    const SummaryFigures s = readSummary(err);
    if (cli.exitCode() != 0 && s.sent < 0) {
        results.problems.append(QStringLiteral("cli-full-polls: psxpad-cli failed: ") + err);
        return;
    }
    const QString how = QStringLiteral("%1 full polls with pressure at %2 ms through psxpad-cli, "
                                       "the firmware on the simulated board")
                            .arg(polls)
                            .arg(kIntervalMs);
    results.addWithGoal(QStringLiteral("cli_full_polls_16ms_unanswered"), QStringLiteral("polls"),
                        s.unanswered, 0, false, how);
    results.add(QStringLiteral("cli_full_polls_16ms_lines"), QStringLiteral("lines"),
                double(out.count('\n')), QStringLiteral("answer lines printed, one per poll"));
    const QString floor = QStringLiteral("the line's 26 bytes at 57600 baud (%1 ms) and the pad's "
                                         "21-byte exchange at 125 kHz (%2 ms): %3 ms")
                              .arg(kWireMs, 0, 'f', 3)
                              .arg(kBusMs, 0, 'f', 3)
                              .arg(kWireMs + kBusMs, 0, 'f', 3);
    results.add(QStringLiteral("cli_full_poll_floor"), QStringLiteral("ms"), kWireMs + kBusMs,
                floor);
    results.add(
        QStringLiteral("cli_full_poll_answer_median"), QStringLiteral("ms"), s.medianMs,
        QStringLiteral("write of 0x50 to the frame's last byte, as psxpad-cli measures it"));
    results.add(QStringLiteral("cli_full_poll_answer_p99"), QStringLiteral("ms"), s.p99Ms);
    results.add(QStringLiteral("cli_full_poll_answer_max"), QStringLiteral("ms"), s.maxMs);
}
