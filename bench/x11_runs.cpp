#include "x11_runs.h"

#include "bench_results.h"
#include "child_figures.h"
#include "private_x_server.h"
#include "stats.h"
#include "x11_children.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>

namespace
{
// A full run of the tool's child takes about 45 s, of the floor's about 20 s.
constexpr int kChildTimeoutMs = 90000;

ChildFigures runChild(const PrivateXServer& server, const char* role, int polls,
                      QStringList& problems)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments(
        {QString::fromLatin1(role), QString::number(server.pid()), QString::number(polls)});
    child.setProcessEnvironment(server.environment());
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
    if (!child.waitForFinished(kChildTimeoutMs)) {
        child.kill();
        child.waitForFinished(2000);
        problems.append(QStringLiteral("%1 did not finish").arg(QString::fromLatin1(role)));
    } else if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        problems.append(QStringLiteral("%1 failed, exit code %2")
                            .arg(QString::fromLatin1(role))
                            .arg(child.exitCode()));
    }
    ChildFigures figures = parseChildFigures(child.readAllStandardOutput());
    for (const QString& problem : figures.problems)
        problems.append(QStringLiteral("under X: ") + problem);
    return figures;
}
} // namespace

void runX11Figures(BenchResults& results, int polls)
{
    PrivateXServer server;
    if (!server.start()) {
        results.problems.append(QStringLiteral("no runs under X: ") + server.errorString());
        return;
    }
    X11Figures& x = results.x11;
    FloodFigures& f = results.flood;
    x.ran = true;
    x.polls = polls;

    std::fprintf(stderr, "under X: the floor window, %d flashes...\n", polls);
    const ChildFigures floorBefore = runChild(server, kX11FloorArg, polls, results.problems);
    std::fprintf(stderr, "under X: the tool at rest, every shape changing, floods...\n");
    const ChildFigures tool = runChild(server, kX11ToolArg, polls, results.problems);
    std::fprintf(stderr, "under X: the floor window again...\n");
    const ChildFigures floorAfter = runChild(server, kX11FloorArg, polls, results.problems);
    server.stop();

    const QString floorKey = QStringLiteral("floor_cpu_us_per_poll");
    const QString floorServerKey = QStringLiteral("floor_server_us_per_poll");
    x.floorRunsUs = {floorBefore.value(floorKey), floorAfter.value(floorKey)};
    x.floorServerUs =
        meanOfPresent({floorBefore.value(floorServerKey), floorAfter.value(floorServerKey)});
    x.restUs = tool.value(QStringLiteral("rest_cpu_us_per_poll"));
    x.restServerUs = tool.value(QStringLiteral("rest_server_us_per_poll"));
    x.changeUs = tool.value(QStringLiteral("change_cpu_us_per_poll"));
    x.changeServerUs = tool.value(QStringLiteral("change_server_us_per_poll"));

    f.lineRateCpuPercent = tool.value(QStringLiteral("line_rate_cpu_percent"));
    f.lineRateBytesPerS = tool.value(QStringLiteral("line_rate_bytes_per_s"));
    f.fullCpuPercent = tool.value(QStringLiteral("full_speed_cpu_percent"));
    f.fullBytesPerS = tool.value(QStringLiteral("full_speed_bytes_per_s"));
    f.fullPollsPerS = tool.value(QStringLiteral("full_speed_polls_per_s"));
    f.clickToBoxMs = tool.value(QStringLiteral("exit_click_to_box_ms"));
    f.okToClosedMs = tool.value(QStringLiteral("exit_ok_to_closed_ms"));
}
