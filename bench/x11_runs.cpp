// SPDX-License-Identifier: MIT
#include "x11_runs.h"

#include "bench_results.h"
#include "child_figures.h"
#include "private_x_server.h"
#include "stats.h"
#include "x11_children.h"

#include <QCoreApplication>
#include <QProcess>

#include <csignal>
#include <cstdio>

#include <sys/prctl.h>

namespace
{
// The longest child, the tool's other runs, takes about 20 s in a full run.
constexpr int kChildTimeoutMs = 60000;

ChildFigures runChild(const PrivateXServer& server, const QStringList& arguments,
                      QStringList& problems)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments(arguments);
    child.setProcessEnvironment(server.environment());
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    child.start();
    const QString what = arguments.join(QLatin1Char(' '));
    if (!child.waitForFinished(kChildTimeoutMs)) {
        child.kill();
        child.waitForFinished(2000);
        problems.append(QStringLiteral("%1 did not finish").arg(what));
    } else if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        problems.append(QStringLiteral("%1 failed, exit code %2").arg(what).arg(child.exitCode()));
    }
    ChildFigures figures = parseChildFigures(child.readAllStandardOutput());
    for (const QString& problem : figures.problems)
        problems.append(QStringLiteral("under X: ") + problem);
    return figures;
}

class Runs
{
public:
    Runs(const PrivateXServer& server, QStringList& problems)
        : m_server(server), m_problems(problems), m_pid(QString::number(server.pid()))
    {
    }

    ChildFigures floor(int polls)
    {
        return runChild(m_server,
                        {QString::fromLatin1(kX11FloorArg), m_pid, QString::number(polls)},
                        m_problems);
    }

    ChildFigures tool(int polls, const char* part)
    {
        return runChild(m_server,
                        {QString::fromLatin1(kX11ToolArg), m_pid, QString::number(polls),
                         QString::fromLatin1(part)},
                        m_problems);
    }

private:
    const PrivateXServer& m_server;
    QStringList& m_problems;
    QString m_pid;
};
} // namespace

void runX11Figures(BenchResults& results, const X11Plan& plan)
{
    PrivateXServer server;
    if (!server.start()) {
        results.problems.append(QStringLiteral("no runs under X: ") + server.errorString());
        return;
    }
    X11Figures& x = results.x11;
    x.ran = true;
    x.pollsPerRun = plan.pollsPerRun;
    x.changePolls = plan.changePolls;
    Runs runs(server, results.problems);

    std::vector<double> floorServer;
    std::vector<double> restServer;
    ChildFigures floor;
    ChildFigures rest;
    auto runFloor = [&] {
        floor = runs.floor(plan.pollsPerRun);
        x.floorRunsUs.push_back(floor.value(QStringLiteral("floor_cpu_us_per_poll")));
        floorServer.push_back(floor.value(QStringLiteral("floor_server_us_per_poll")));
    };
    for (int round = 1; round <= plan.rounds; ++round) {
        std::fprintf(stderr, "under X, round %d of %d: the floor window, the tool at rest...\n",
                     round, plan.rounds);
        runFloor();
        rest = runs.tool(plan.pollsPerRun, kX11RestPart);
        x.restRunsUs.push_back(rest.value(QStringLiteral("rest_cpu_us_per_poll")));
        restServer.push_back(rest.value(QStringLiteral("rest_server_us_per_poll")));
    }
    std::fprintf(stderr, "under X: the floor window again...\n");
    runFloor();
    std::fprintf(stderr, "under X: every shape changing, floods, the exit...\n");
    const ChildFigures others = runs.tool(plan.changePolls, kX11OthersPart);
    server.stop();

    x.floorServerUs = meanOfPresent(floorServer);
    x.restServerUs = meanOfPresent(restServer);
    x.changeUs = others.value(QStringLiteral("change_cpu_us_per_poll"));
    x.changeServerUs = others.value(QStringLiteral("change_server_us_per_poll"));
    // What is painted does not depend on the load: the last run of each says it.
    x.floorPaints = floor.value(QStringLiteral("floor_paints_per_poll"));
    x.floorPaintsByWidget = floor.notes.value(QStringLiteral("floor_paints"));
    x.restPaints = rest.value(QStringLiteral("rest_paints_per_poll"));
    x.restPaintsByWidget = rest.notes.value(QStringLiteral("rest_paints"));
    x.changePaints = others.value(QStringLiteral("change_paints_per_poll"));
    x.changePaintsByWidget = others.notes.value(QStringLiteral("change_paints"));

    FloodFigures& f = results.flood;
    f.lineRateCpuPercent = others.value(QStringLiteral("line_rate_cpu_percent"));
    f.lineRateBytesPerS = others.value(QStringLiteral("line_rate_bytes_per_s"));
    f.lineRateNotificationsPerS = others.value(QStringLiteral("line_rate_notifications_per_s"));
    f.blocksCpuPercent = others.value(QStringLiteral("line_rate_blocks_cpu_percent"));
    f.blocksBytesPerS = others.value(QStringLiteral("line_rate_blocks_bytes_per_s"));
    f.blocksNotificationsPerS =
        others.value(QStringLiteral("line_rate_blocks_notifications_per_s"));
    f.fullCpuPercent = others.value(QStringLiteral("full_speed_cpu_percent"));
    f.fullBytesPerS = others.value(QStringLiteral("full_speed_bytes_per_s"));
    f.fullPollsPerS = others.value(QStringLiteral("full_speed_polls_per_s"));
    f.clickToBoxMs = others.value(QStringLiteral("exit_click_to_box_ms"));
    f.okToClosedMs = others.value(QStringLiteral("exit_ok_to_closed_ms"));
}
