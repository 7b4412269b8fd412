// SPDX-License-Identifier: MIT
// at-rest: the CPU a poll at rest costs the real psxpad, as a program of its own, against two
// floors under the same X server: the flashing indicator alone, and the same with a line to a
// device of its own.
#include "cpu_time.h"
#include "scenarios.h"
#include "stats.h"
#include "window_facts.h"
#include "x_user.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <array>
#include <csignal>
#include <tuple>
#include <utility>

#include <sys/prctl.h>

namespace
{
constexpr int kIntervalMs = 100;
using window_facts::kConnectTitle;
using window_facts::kForm1Button1;
using window_facts::kForm1ComboBox1;
using window_facts::kMonitorTitle;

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

// The programs measured side by side, as bits of a set.
enum Side { kTool = 1, kFloor = 2, kSerialFloor = 4, kAll = 7 };

struct Stretch {
    double toolUs = -1; // CPU per poll
    double floorUs = -1;
    double serialFloorUs = -1;
    double serverUs = -1;
    int polls = 0; // the tool's device saw
};

// VmRSS of a process in KiB, from /proc/PID/status; -1 when unreadable.
double residentKiBOf(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble();
    return -1;
}

// Polls a device read in [from, to), from its log.
int pollsBetween(const QString& logPath, qint64 from, qint64 to)
{
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    int n = 0;
    for (const QByteArray& line : log.readAll().split('\n')) {
        const qint64 us = line.toLongLong();
        n += us >= from && us < to;
    }
    return n;
}

// A psxpad-sim announcing in `folder` and logging its polls to folder/polls.log; its port, or
// empty when it announced none.
QString startDevice(QProcess& sim, const QString& folder)
{
    startProgram(sim, QStringLiteral(PSXPAD_SIM_BINARY),
                 {QStringLiteral("--folder"), folder, QStringLiteral("--log"),
                  folder + QStringLiteral("/polls.log")});
    if (!sim.waitForReadyRead(10000))
        return {};
    return QString::fromLocal8Bit(sim.readLine()).trimmed();
}

class AtRest
{
public:
    explicit AtRest(pid_t server) : m_server(server) {}
    ~AtRest()
    {
        for (QProcess* p : {&m_tool, &m_floor, &m_serialFloor, &m_sim, &m_floorSim}) {
            sendSignal(*p, SIGCONT);
            p->terminate();
            if (!p->waitForFinished(5000))
                p->kill();
        }
    }

    // The device, the tool connected to it through its own window at kIntervalMs, the floors
    // beside it, the serial one with a device of its own. Empty when all runs, otherwise what
    // did not.
    QString start()
    {
        const QString port = startDevice(m_sim, m_folder.path());
        const QString floorPort = startDevice(m_floorSim, m_floorFolder.path());
        if (port.isEmpty() || floorPort.isEmpty())
            return QStringLiteral("psxpad-sim announced no port");
        startProgram(m_tool, QStringLiteral(PSXPAD_BINARY), {});
        const QString connection = waitForWindow(QLatin1String(kConnectTitle));
        if (connection.isEmpty())
            return QStringLiteral("psxpad's connection window did not appear");
        // The port box, Kapcsolat, then the interval box, as a user does.
        if (!clickAndType(connection, kForm1ComboBox1.left + 40, kForm1ComboBox1.centreY(), port) ||
            !clickAndType(connection, kForm1Button1.centreX(), kForm1Button1.centreY()))
            return QStringLiteral("xdotool could not connect psxpad");
        const QString monitor = waitForWindow(QLatin1String(kMonitorTitle));
        if (monitor.isEmpty())
            return QStringLiteral("psxpad's monitor window did not appear");
        if (!clickAndType(monitor, 64 + 20, 24 + 10, QString::number(kIntervalMs)))
            return QStringLiteral("xdotool could not set the interval");
        startProgram(m_floor, QStringLiteral(PSXPAD_BENCH_FLOOR_BINARY), {});
        startProgram(m_serialFloor, QStringLiteral(PSXPAD_BENCH_FLOOR_BINARY),
                     {QStringLiteral("serial"), floorPort});
        QThread::msleep(1500); // all running and warm
        // No event loop runs here to tell QProcess of an ending; the kernel knows.
        for (const QProcess* p : {&m_tool, &m_floor, &m_serialFloor})
            if (p->processId() <= 0 || ::kill(pid_t(p->processId()), 0) != 0)
                return QStringLiteral("psxpad or a floor did not start");
        if (pollsBetween(toolLog(), 0, monotonicUs()) == 0 ||
            pollsBetween(serialFloorLog(), 0, monotonicUs()) == 0)
            return QStringLiteral("psxpad or the serial floor did not poll");
        return {};
    }

    // One stretch of `ms` of the sides in `running`; the others are stopped meanwhile.
    Stretch measure(int ms, int running)
    {
        const std::tuple<QProcess*, int, double Stretch::*> sides[] = {
            {&m_tool, kTool, &Stretch::toolUs},
            {&m_floor, kFloor, &Stretch::floorUs},
            {&m_serialFloor, kSerialFloor, &Stretch::serialFloorUs}};
        for (const auto& [p, side, figure] : sides)
            pause(*p, !(running & side));
        QThread::msleep(300); // the ones left running settle
        qint64 cpuAt[3];
        const qint64 start = monotonicUs();
        for (int i = 0; i < 3; ++i)
            cpuAt[i] = otherProcessCpuUs(pid_t(std::get<0>(sides[i])->processId()));
        const qint64 serverAt = m_server > 0 ? otherProcessCpuUs(m_server) : -1;
        QThread::msleep(ms);
        const qint64 end = monotonicUs();
        const double ticks = double(end - start) / (kIntervalMs * 1000);
        // Per poll as the devices saw them; the bare floor has none, and ticks on its own.
        const double perPoll[3] = {double(pollsBetween(toolLog(), start, end)), ticks,
                                   double(pollsBetween(serialFloorLog(), start, end))};
        Stretch s;
        s.polls = int(perPoll[0]);
        for (int i = 0; i < 3; ++i) {
            const auto& [p, side, figure] = sides[i];
            if ((running & side) && perPoll[i] > 0)
                s.*figure =
                    double(otherProcessCpuUs(pid_t(p->processId())) - cpuAt[i]) / perPoll[i];
        }
        if (serverAt >= 0)
            s.serverUs = double(otherProcessCpuUs(m_server) - serverAt) / ticks;
        for (const auto& [p, side, figure] : sides)
            pause(*p, false);
        return s;
    }

    // Resident sets in KiB, in the order of the sides: the tool, the floor, the serial floor.
    std::array<double, 3> residentKiB() const
    {
        return {residentKiBOf(toolPid()), residentKiBOf(floorPid()),
                residentKiBOf(serialFloorPid())};
    }

    pid_t toolPid() const { return pid_t(m_tool.processId()); }
    pid_t floorPid() const { return pid_t(m_floor.processId()); }
    pid_t serialFloorPid() const { return pid_t(m_serialFloor.processId()); }

private:
    static void pause(const QProcess& p, bool stop) { sendSignal(p, stop ? SIGSTOP : SIGCONT); }
    QString toolLog() const { return m_folder.filePath(QStringLiteral("polls.log")); }
    QString serialFloorLog() const { return m_floorFolder.filePath(QStringLiteral("polls.log")); }

    pid_t m_server;
    QTemporaryDir m_folder;
    QTemporaryDir m_floorFolder;
    QProcess m_sim;
    QProcess m_floorSim;
    QProcess m_tool;
    QProcess m_floor;
    QProcess m_serialFloor;
};

QString list(const std::vector<double>& values)
{
    QStringList parts;
    for (const double v : values)
        parts.append(QString::number(v, 'f', v < 10 ? 2 : 0));
    return parts.join(QLatin1Char(' '));
}

// Runs strace -c on the tool and both floors for `ms`, side by side; the summaries go to files
// in `folder`.
void straceAll(const AtRest& run, const QString& folder, int ms, QStringList& problems)
{
    QProcess traces[3];
    const std::pair<pid_t, const char*> targets[] = {
        {run.toolPid(), "strace-tool.txt"},
        {run.floorPid(), "strace-floor.txt"},
        {run.serialFloorPid(), "strace-serial-floor.txt"}};
    for (int i = 0; i < 3; ++i)
        traces[i].start(QStringLiteral("strace"),
                        {QStringLiteral("-c"), QStringLiteral("-f"), QStringLiteral("-p"),
                         QString::number(targets[i].first), QStringLiteral("-o"),
                         folder + QLatin1Char('/') + QLatin1String(targets[i].second)});
    QThread::msleep(ms);
    for (QProcess& p : traces) {
        sendSignal(p, SIGINT); // strace writes its summary as it detaches
        if (!p.waitForFinished(5000))
            problems.append(QStringLiteral("strace did not end"));
    }
}

// The median of one figure over the stretches, with every stretch's figure beside it.
void addMedian(Results& results, const QString& key, const QString& unit,
               const std::vector<double>& values, const QString& more = {})
{
    results.add(key, unit, medianOfPresent(values),
                QStringLiteral("median; stretches %1").arg(list(values)) + more);
}
} // namespace

void atRestScenario(Results& results, BenchOptions& options)
{
    QCoreApplication app(options.argc, options.argv);
    AtRest run(options.xServerPid);
    if (const QString why = run.start(); !why.isEmpty()) {
        results.problems.append(QStringLiteral("at-rest: ") + why);
        return;
    }
    const int stretchMs = options.quick ? 2000 : 8000;
    const int stretches = options.quick ? 3 : 5;
    std::vector<double> tool, floor, serialFloor, overFloor, overSerialFloor, server;
    std::vector<double> resident[3], residentOverFloor;
    int polls = 0;
    std::fprintf(stderr, "at rest, psxpad and both floors side by side: %d stretches of %d s...\n",
                 stretches, stretchMs / 1000);
    for (int i = 0; i < stretches; ++i) {
        const Stretch s = run.measure(stretchMs, kAll);
        tool.push_back(s.toolUs);
        floor.push_back(s.floorUs);
        serialFloor.push_back(s.serialFloorUs);
        overFloor.push_back(ratioOfPresent(s.toolUs, s.floorUs));
        overSerialFloor.push_back(ratioOfPresent(s.toolUs, s.serialFloorUs));
        server.push_back(s.serverUs);
        polls += s.polls;
        const std::array<double, 3> kib = run.residentKiB();
        for (int k = 0; k < 3; ++k)
            resident[k].push_back(kib[std::size_t(k)]);
        residentOverFloor.push_back(ratioOfPresent(kib[0], kib[1]));
    }
    const QString us = QStringLiteral("us");
    addMedian(results, QStringLiteral("at_rest_floor_cpu_per_poll"), us, floor,
              QStringLiteral("; the indicator alone"));
    addMedian(results, QStringLiteral("at_rest_serial_floor_cpu_per_poll"), us, serialFloor,
              QStringLiteral("; the indicator, the poll written, the answer read"));
    addMedian(results, QStringLiteral("at_rest_tool_cpu_per_poll"), us, tool,
              QStringLiteral("; %1 polls").arg(polls));
    addMedian(results, QStringLiteral("at_rest_tool_over_floor"), QStringLiteral("x"), overFloor);
    results.addWithGoal(QStringLiteral("at_rest_tool_over_serial_floor"), QStringLiteral("x"),
                        medianOfPresent(overSerialFloor), 1.1, false,
                        QStringLiteral("median of the stretches' %1").arg(list(overSerialFloor)));
    if (options.xServerPid > 0)
        results.add(QStringLiteral("at_rest_x_server_per_poll"), us, medianOfPresent(server),
                    QStringLiteral("for the three clients"));
    // Each program's resident set after each stretch: psxpad connected and polling, and the
    // bare window the floor is.
    const QString kib = QStringLiteral("KiB");
    addMedian(results, QStringLiteral("at_rest_tool_rss"), kib, resident[0],
              QStringLiteral("; VmRSS of psxpad"));
    addMedian(results, QStringLiteral("at_rest_floor_rss"), kib, resident[1],
              QStringLiteral("; VmRSS of the bare window"));
    addMedian(results, QStringLiteral("at_rest_serial_floor_rss"), kib, resident[2],
              QStringLiteral("; VmRSS of the bare window with its line"));
    results.addWithGoal(QStringLiteral("at_rest_tool_rss_over_floor"), QStringLiteral("x"),
                        medianOfPresent(residentOverFloor), 1.05, false,
                        QStringLiteral("median of the stretches' %1").arg(list(residentOverFloor)));

    // The same in turns, the others stopped: whether sharing the machine and the server is
    // what makes the ratios.
    const int rounds = options.quick ? 2 : 3;
    std::fprintf(stderr, "at rest, in turns: %d rounds of 3 x %d s...\n", rounds, stretchMs / 1000);
    std::vector<double> alone[3], serverAlone[3];
    for (int i = 0; i < rounds; ++i) {
        const Stretch f = run.measure(stretchMs, kFloor);
        const Stretch sf = run.measure(stretchMs, kSerialFloor);
        const Stretch t = run.measure(stretchMs, kTool);
        alone[0].push_back(f.floorUs);
        alone[1].push_back(sf.serialFloorUs);
        alone[2].push_back(t.toolUs);
        serverAlone[0].push_back(f.serverUs);
        serverAlone[1].push_back(sf.serverUs);
        serverAlone[2].push_back(t.serverUs);
    }
    const char* names[3] = {"floor", "serial_floor", "tool"};
    for (int i = 0; i < 3; ++i) {
        addMedian(results, QStringLiteral("in_turns_%1_cpu_per_poll").arg(QLatin1String(names[i])),
                  us, alone[i]);
        if (options.xServerPid > 0)
            results.add(
                QStringLiteral("in_turns_x_server_per_poll_%1").arg(QLatin1String(names[i])), us,
                medianOfPresent(serverAlone[i]));
    }
    results.add(QStringLiteral("in_turns_tool_over_floor"), QStringLiteral("x"),
                ratioOfPresent(medianOfPresent(alone[2]), medianOfPresent(alone[0])));
    results.add(QStringLiteral("in_turns_tool_over_serial_floor"), QStringLiteral("x"),
                ratioOfPresent(medianOfPresent(alone[2]), medianOfPresent(alone[1])));
    if (!options.straceFolder.isEmpty()) {
        std::fputs("at rest: strace -c over 100 polls of each...\n", stderr);
        straceAll(run, options.straceFolder, 100 * kIntervalMs, results.problems);
    }
}
