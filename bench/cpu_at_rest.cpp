// SPDX-License-Identifier: MIT
// at-rest: the CPU a poll at rest costs the real psxpad, as a program of its own, against the
// flashing-indicator floor under the same X server.
#include "cpu_time.h"
#include "scenarios.h"
#include "stats.h"
#include "window_facts.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include <sys/prctl.h>

namespace
{
constexpr int kIntervalMs = 100;
using window_facts::kConnectTitle;
using window_facts::kForm1Button1;
using window_facts::kForm1ComboBox1;
using window_facts::kMonitorTitle;

// Runs xdotool to its end; false when it failed. `firstLine` gets the first line it printed.
bool xdotool(const QStringList& arguments, QString* firstLine = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return false;
    if (firstLine)
        *firstLine = QString::fromLocal8Bit(p.readLine()).trimmed();
    return true;
}

QString waitForWindow(const char* title)
{
    QString window;
    xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--name"), QStringLiteral("^%1$").arg(QLatin1String(title))},
            &window);
    return window;
}

// Clicks at x, y of a window's client area and, with `text`, types it over the box's text.
bool clickAndType(const QString& window, int x, int y, const QString& text = {})
{
    QStringList chain{
        QStringLiteral("mousemove"), QStringLiteral("--window"), window,
        QString::number(x),          QString::number(y),         QStringLiteral("click"),
        QStringLiteral("1")};
    if (!text.isEmpty())
        chain << QStringLiteral("key") << QStringLiteral("ctrl+a") << QStringLiteral("type")
              << QStringLiteral("--delay") << QStringLiteral("20") << text;
    return xdotool(chain);
}

void startProgram(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process.start(program, arguments);
    process.waitForStarted(5000);
}

// By the process's own id only; a process that never started has none.
void sendSignal(const QProcess& process, int sig)
{
    if (process.processId() > 0)
        ::kill(pid_t(process.processId()), sig);
}

struct Stretch {
    double toolUs = -1; // CPU per poll
    double floorUs = -1;
    double serverUs = -1;
    int polls = 0; // the device saw
};

class AtRest
{
public:
    explicit AtRest(pid_t server) : m_server(server) {}
    ~AtRest()
    {
        for (QProcess* p : {&m_tool, &m_floor, &m_sim}) {
            sendSignal(*p, SIGCONT);
            p->terminate();
            if (!p->waitForFinished(5000))
                p->kill();
        }
    }

    // The device, the tool connected to it through its own window at kIntervalMs, the floor
    // beside it. Empty when all runs, otherwise what did not.
    QString start()
    {
        m_log = m_folder.filePath(QStringLiteral("polls.log"));
        startProgram(m_sim, QStringLiteral(PSXPAD_SIM_BINARY),
                     {QStringLiteral("--folder"), m_folder.path(), QStringLiteral("--log"), m_log});
        if (!m_sim.waitForReadyRead(10000))
            return QStringLiteral("psxpad-sim announced no port");
        const QString port = QString::fromLocal8Bit(m_sim.readLine()).trimmed();
        startProgram(m_tool, QStringLiteral(PSXPAD_BINARY), {});
        const QString connection = waitForWindow(kConnectTitle);
        if (connection.isEmpty())
            return QStringLiteral("psxpad's connection window did not appear");
        // The port box, Kapcsolat, then the interval box, as a user does.
        if (!clickAndType(connection, kForm1ComboBox1.left + 40, kForm1ComboBox1.centreY(), port) ||
            !clickAndType(connection, kForm1Button1.centreX(), kForm1Button1.centreY()))
            return QStringLiteral("xdotool could not connect psxpad");
        const QString monitor = waitForWindow(kMonitorTitle);
        if (monitor.isEmpty())
            return QStringLiteral("psxpad's monitor window did not appear");
        if (!clickAndType(monitor, 64 + 20, 24 + 10, QString::number(kIntervalMs)))
            return QStringLiteral("xdotool could not set the interval");
        startProgram(m_floor, QCoreApplication::applicationFilePath(), {QStringLiteral("floor")});
        QThread::msleep(1500); // both running and warm
        // No event loop runs here to tell QProcess of an ending; the kernel knows.
        if (toolPid() <= 0 || floorPid() <= 0 || ::kill(toolPid(), 0) != 0 ||
            ::kill(floorPid(), 0) != 0 || pollsBetween(0, monotonicUs()) == 0)
            return QStringLiteral("psxpad or the floor did not start, or psxpad did not poll");
        return {};
    }

    // One stretch of `ms`; with a side left out, that side is stopped meanwhile.
    Stretch measure(int ms, bool tool, bool floor)
    {
        pause(m_floor, !floor);
        pause(m_tool, !tool);
        QThread::msleep(300); // the one left running settles
        const pid_t toolPid = pid_t(m_tool.processId());
        const pid_t floorPid = pid_t(m_floor.processId());
        const qint64 start = monotonicUs();
        const qint64 toolAt = otherProcessCpuUs(toolPid);
        const qint64 floorAt = otherProcessCpuUs(floorPid);
        const qint64 serverAt = m_server > 0 ? otherProcessCpuUs(m_server) : -1;
        QThread::msleep(ms);
        const qint64 end = monotonicUs();
        const double ticks = double(end - start) / (kIntervalMs * 1000);
        Stretch s;
        const int polls = pollsBetween(start, end);
        s.polls = polls;
        if (tool && polls > 0)
            s.toolUs = double(otherProcessCpuUs(toolPid) - toolAt) / polls;
        if (floor)
            s.floorUs = double(otherProcessCpuUs(floorPid) - floorAt) / ticks;
        if (serverAt >= 0)
            s.serverUs = double(otherProcessCpuUs(m_server) - serverAt) / ticks;
        pause(m_floor, false);
        pause(m_tool, false);
        return s;
    }

    pid_t toolPid() const { return pid_t(m_tool.processId()); }
    pid_t floorPid() const { return pid_t(m_floor.processId()); }

private:
    static void pause(const QProcess& p, bool stop) { sendSignal(p, stop ? SIGSTOP : SIGCONT); }

    // Polls the device read in [from, to), from its log.
    int pollsBetween(qint64 from, qint64 to) const
    {
        QFile log(m_log);
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        int n = 0;
        for (const QByteArray& line : log.readAll().split('\n')) {
            const qint64 us = line.toLongLong();
            n += us >= from && us < to;
        }
        return n;
    }

    pid_t m_server;
    QTemporaryDir m_folder;
    QString m_log;
    QProcess m_sim;
    QProcess m_tool;
    QProcess m_floor;
};

QString list(const std::vector<double>& values)
{
    QStringList parts;
    for (const double v : values)
        parts.append(QString::number(v, 'f', v < 10 ? 2 : 0));
    return parts.join(QLatin1Char(' '));
}

// Runs strace -c on both for `ms`, side by side; the summaries go to files in `folder`.
void straceBoth(const AtRest& run, const QString& folder, int ms, QStringList& problems)
{
    QProcess tool;
    QProcess floor;
    for (auto [p, pid, name] : {std::tuple{&tool, run.toolPid(), "strace-tool.txt"},
                                {&floor, run.floorPid(), "strace-floor.txt"}})
        p->start(QStringLiteral("strace"),
                 {QStringLiteral("-c"), QStringLiteral("-f"), QStringLiteral("-p"),
                  QString::number(pid), QStringLiteral("-o"),
                  folder + QLatin1Char('/') + QLatin1String(name)});
    QThread::msleep(ms);
    for (QProcess* p : {&tool, &floor}) {
        sendSignal(*p, SIGINT); // strace writes its summary as it detaches
        if (!p->waitForFinished(5000))
            problems.append(QStringLiteral("strace did not end"));
    }
}
} // namespace

void atRestScenario(Results& results, BenchOptions& options)
{
    QCoreApplication app(options.argc, options.argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        results.problems.append(QStringLiteral("at-rest needs an X server (DISPLAY)"));
        return;
    }
    AtRest run(options.xServerPid);
    if (const QString why = run.start(); !why.isEmpty()) {
        results.problems.append(QStringLiteral("at-rest: ") + why);
        return;
    }
    const int stretchMs = options.quick ? 2000 : 8000;
    const int stretches = options.quick ? 3 : 5;
    std::vector<double> tool, floor, ratio, server;
    int polls = 0;
    std::fprintf(stderr, "at rest, psxpad and the floor side by side: %d stretches of %d s...\n",
                 stretches, stretchMs / 1000);
    for (int i = 0; i < stretches; ++i) {
        const Stretch s = run.measure(stretchMs, true, true);
        tool.push_back(s.toolUs);
        floor.push_back(s.floorUs);
        ratio.push_back(ratioOfPresent(s.toolUs, s.floorUs));
        server.push_back(s.serverUs);
        polls += s.polls;
    }
    const QString us = QStringLiteral("us");
    results.add(QStringLiteral("at_rest_floor_cpu_per_poll"), us, medianOfPresent(floor),
                QStringLiteral("median; stretches %1").arg(list(floor)));
    results.add(QStringLiteral("at_rest_tool_cpu_per_poll"), us, medianOfPresent(tool),
                QStringLiteral("median; stretches %1; %2 polls").arg(list(tool)).arg(polls));
    results.addWithGoal(QStringLiteral("at_rest_tool_over_floor"), QStringLiteral("x"),
                        medianOfPresent(ratio), 1.1, false,
                        QStringLiteral("median of the stretches' %1").arg(list(ratio)));
    if (options.xServerPid > 0)
        results.add(QStringLiteral("at_rest_x_server_per_poll"), us, medianOfPresent(server),
                    QStringLiteral("for both clients"));

    // The same in turns, the other one stopped: whether sharing the machine and the server
    // is what makes the ratio.
    const int pairs = options.quick ? 2 : 3;
    std::fprintf(stderr, "at rest, in turns: %d pairs of %d s...\n", pairs, stretchMs / 1000);
    std::vector<double> toolAlone, floorAlone, toolServer, floorServer;
    for (int i = 0; i < pairs; ++i) {
        const Stretch f = run.measure(stretchMs, false, true);
        const Stretch t = run.measure(stretchMs, true, false);
        floorAlone.push_back(f.floorUs);
        floorServer.push_back(f.serverUs);
        toolAlone.push_back(t.toolUs);
        toolServer.push_back(t.serverUs);
    }
    results.add(QStringLiteral("in_turns_floor_cpu_per_poll"), us, medianOfPresent(floorAlone),
                QStringLiteral("median; stretches %1").arg(list(floorAlone)));
    results.add(QStringLiteral("in_turns_tool_cpu_per_poll"), us, medianOfPresent(toolAlone),
                QStringLiteral("median; stretches %1").arg(list(toolAlone)));
    results.add(QStringLiteral("in_turns_tool_over_floor"), QStringLiteral("x"),
                ratioOfPresent(medianOfPresent(toolAlone), medianOfPresent(floorAlone)));
    if (options.xServerPid > 0) {
        results.add(QStringLiteral("in_turns_x_server_per_poll_floor"), us,
                    medianOfPresent(floorServer));
        results.add(QStringLiteral("in_turns_x_server_per_poll_tool"), us,
                    medianOfPresent(toolServer));
    }
    if (!options.straceFolder.isEmpty()) {
        std::fputs("at rest: strace -c over 100 polls of each...\n", stderr);
        straceBoth(run, options.straceFolder, 100 * kIntervalMs, results.problems);
    }
}
