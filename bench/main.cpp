// SPDX-License-Identifier: MIT
#include "group_locks.h"
#include "scenarios.h"
#include "termination_signals.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Runs the chosen scenarios one after another, each in a child started from this same executable,
// and merges the rows they print. main first serves the helper programs, then reads the options;
// with --child it goes to runInThisProcess, otherwise to runChild for each scenario. Child and
// parent talk through JSON on standard output, so progress text has to go to standard error. A
// problem in the merged results makes the exit code 1.
struct Scenario {
    const char* name;
    bool underX; // needs DISPLAY; run with QT_QPA_PLATFORM=xcb, the others offscreen
    void (*run)(Results&, BenchOptions&);
    const char* help;
};

constexpr Scenario kScenarios[] = {
    {"answers", false, answersScenario,
     "answer to screen over 10,000 answers, the display alone, the resident set"},
    {"schedule", false, scheduleScenario,
     "poll error at 100 and 500 ms beside a bare timerfd loop; CPU per poll cycle"},
    {"startup", false, startupScenario, "start-up to the first paint of the connection window"},
    {"at-rest", true, atRestScenario,
     "CPU per poll at rest of the real psxpad against the floor, side by side and in turns"},
    {"changing", true, changingScenario, "CPU per poll with every shape changing; paints per poll"},
    {"pad-window", false, padWindowScenario,
     "poll error and CPU per poll with the pad window open against the monitor window alone"},
    {"floods", true, floodsScenario,
     "CPU under floods at the line's rate and at full speed; the exit during the latter"},
    {"pad-bars", false, padBarsScenario,
     "a full poll's frame to the last pressure bar it changed painted, the pad window alone"},
    {"line-log", false, lineLogScenario,
     "CPU of reading a flood at the line's rate byte by byte, with and without a line log"},
    {"cli-full-polls", false, cliFullPollsScenario,
     "1,000 full polls at 16 ms through psxpad-cli and the simulated adapter; answer times"},
};

void usage(FILE* to)
{
    std::fputs("usage: psxpad-bench [SCENARIO...] [--quick] [--json] [--x-server-pid PID]\n"
               "                    [--strace DIR]\n"
               "Runs the scenarios (all when none is named), each in a process of its own, and\n"
               "prints their figures as a table, or as JSON with --json. Without --json it also\n"
               "writes bench-results.json. Exits with 1 when anything did not go as planned (a\n"
               "problem: line). The scenarios under X need DISPLAY set (scripts/bench starts an\n"
               "Xvfb); --x-server-pid names that server to show its CPU share. --quick counts\n"
               "fewer polls; --strace DIR: at-rest writes strace -c of psxpad and of both floors\n"
               "over 100 polls to DIR.\n\nScenarios:\n",
               to);
    for (const Scenario& s : kScenarios)
        std::fprintf(to, "  %-9s %s%s\n", s.name, s.help, s.underX ? " (under X)" : "");
    std::fputs("  --child SCENARIO     one scenario in this process; its rows as JSON\n"
               "Beside it, psxpad-bench-floor is the bare window and the floors, and\n"
               "psxpad-bench-first-paint the program's start-up, each with its own libraries.\n",
               to);
}

QString machine()
{
    QFile file(QStringLiteral("/proc/cpuinfo"));
    QString model = QStringLiteral("unknown CPU");
    if (file.open(QIODevice::ReadOnly)) {
        // The file repeats the model for each logical CPU, so the first match is enough. Without a
        // match, or when the file cannot be opened, the text stays "unknown CPU".
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith("model name")) {
                model = QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
                break;
            }
        }
    }
    return QStringLiteral("%1, %2 cores").arg(model).arg(QThread::idealThreadCount());
}

// How long a scenario may run, and how long its process group has to go after SIGTERM.
constexpr int kScenarioLimitMs = 300000;
constexpr int kGroupGraceMs = 400;

// Ends the scenario's process group: the scenario, the programs it started and their helpers.
// Its members ignore nothing, but one may be busy in a system call, hence the SIGKILL after.
// Ended so, they leave the locks of the ports they held, which are removed after them.
void endGroup(QProcess& child)
{
    const pid_t group = pid_t(child.processId());
    if (group <= 0)
        return;
    const QList<pid_t> members = groupMembers(group);
    ::kill(-group, SIGTERM);
    if (!child.waitForFinished(kGroupGraceMs))
        ::kill(-group, SIGKILL);
    child.waitForFinished(kGroupGraceMs);
    // Members that outlived the leader are still in the group until they are reaped by init.
    ::kill(-group, SIGKILL);
    removeLocksOf(members);
}

// Each scenario in a process of its own: its helpers are forked before Qt starts a thread, and
// it gets the platform it is measured on. Its rows come back as the JSON this program writes.
// stop: the benchmark was asked to end; the scenario's whole group is ended with it.
Results runChild(const Scenario& scenario, const QStringList& passOn, TerminationSignals& stop,
                 bool& stopped)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               scenario.underX ? QStringLiteral("xcb") : QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A group of its own, so that one signal reaches every process the scenario started.
    child.setChildProcessModifier([] { ::setpgid(0, 0); });
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{QStringLiteral("--child"), QLatin1String(scenario.name)} + passOn);
    Results results;
    bool timedOut = false;
    if (child.waitForStarted()) {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        QObject::connect(&stop, &TerminationSignals::received, &loop, [&] {
            stopped = true;
            loop.quit();
        });
        QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
        limit.start(kScenarioLimitMs);
        if (child.state() != QProcess::NotRunning)
            loop.exec();
    }
    if (stopped || timedOut) {
        endGroup(child);
        results.problems.append(stopped ? QStringLiteral("%1 was stopped").arg(scenario.name)
                                        : QStringLiteral("%1 did not finish").arg(scenario.name));
        return results;
    }
    // A child that finished with problems says so in its rows; one that did not finish has none.
    if (child.exitStatus() != QProcess::NormalExit) {
        endGroup(child);
        results.problems.append(QStringLiteral("%1 did not finish").arg(scenario.name));
        return results;
    }
    const QJsonDocument rows = QJsonDocument::fromJson(child.readAllStandardOutput());
    if (!rows.isObject())
        results.problems.append(QStringLiteral("%1 reported nothing").arg(scenario.name));
    results.append(fromJson(rows.object()));
    if (child.exitCode() != 0 && results.problems.isEmpty())
        results.problems.append(
            QStringLiteral("%1 ended with %2").arg(scenario.name).arg(child.exitCode()));
    return results;
}

// Matches the whole name, case included, and gives nullptr for any other word. The result points
// into kScenarios and stays valid for the whole run.
const Scenario* scenarioNamed(const char* name)
{
    for (const Scenario& s : kScenarios)
        if (!std::strcmp(s.name, name))
            return &s;
    return nullptr;
}

// The child's side: the scenario's rows on standard output, for runChild.
int runInThisProcess(const Scenario& scenario, BenchOptions& options)
{
    Results results;
    // Checked here because Qt aborts the process when xcb finds no display, and then no rows would
    // reach the parent.
    if (scenario.underX && qEnvironmentVariableIsEmpty("DISPLAY"))
        results.problems.append(
            QStringLiteral("%1 needs an X server (DISPLAY)").arg(scenario.name));
    else
        scenario.run(results, options);
    // Written with or without problems, since the parent takes the problems from these rows.
    const QByteArray text = QJsonDocument(toJson(results, machine())).toJson();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return results.problems.isEmpty() ? 0 : 1;
}
} // namespace

int main(int argc, char* argv[])
{
    BenchOptions options{false, 0, {}, argc, argv};
    bool json = false;
    const Scenario* child = nullptr;
    std::vector<const Scenario*> chosen;
    QStringList passOn; // the options the scenarios' processes take too
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (const Scenario* scenario = scenarioNamed(arg)) {
            chosen.push_back(scenario);
        } else if (!std::strcmp(arg, "--child") && i + 1 < argc && scenarioNamed(argv[i + 1])) {
            child = scenarioNamed(argv[++i]);
        } else if (!std::strcmp(arg, "--quick")) {
            options.quick = true;
            passOn << QStringLiteral("--quick");
        } else if (!std::strcmp(arg, "--json")) {
            json = true;
        } else if (!std::strcmp(arg, "--x-server-pid") && i + 1 < argc) {
            options.xServerPid = pid_t(std::atoi(argv[++i]));
            passOn << QStringLiteral("--x-server-pid") << QString::number(options.xServerPid);
        } else if (!std::strcmp(arg, "--strace") && i + 1 < argc) {
            options.straceFolder = QString::fromLocal8Bit(argv[++i]);
            passOn << QStringLiteral("--strace") << options.straceFolder;
        } else {
            usage(std::strcmp(arg, "--help") ? stderr : stdout);
            return std::strcmp(arg, "--help") ? 2 : 0;
        }
    }

    if (child)
        return runInThisProcess(*child, options);

    QCoreApplication app(argc, argv);
    TerminationSignals stop;
    if (chosen.empty())
        for (const Scenario& s : kScenarios)
            chosen.push_back(&s);
    Results results;
    bool stopped = false;
    for (const Scenario* s : chosen) {
        results.append(runChild(*s, passOn, stop, stopped));
        // Asked to end: no figures are written, since they would be a run cut short.
        if (stopped) {
            std::fputs("psxpad-bench: stopped\n", stderr);
            return 1;
        }
    }
    const int code = results.problems.isEmpty() ? 0 : 1;
    const QByteArray text = QJsonDocument(toJson(results, machine())).toJson();
    if (json) {
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        return code;
    }
    std::fputs(qPrintable(formatTable(results, machine())), stdout);
    QFile file(QStringLiteral("bench-results.json"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
        std::fputs("cannot write bench-results.json\n", stderr);
        return 1;
    }
    return code;
}
