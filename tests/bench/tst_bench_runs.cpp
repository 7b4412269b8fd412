// SPDX-License-Identifier: MIT
// psxpad-bench as a program: each scenario that runs without a display runs and reports its
// rows, and one that cannot run says so and fails the run.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>

namespace
{
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Without DISPLAY, in a folder of its own for bench-results.json.
Run bench(const QStringList& arguments, const QString& folder)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral(PSXPAD_BENCH_EXE), arguments);
    Run run;
    if (!p.waitForFinished(90000)) {
        p.kill();
        p.waitForFinished(2000);
        return run;
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

// The processes whose parent is pid, from /proc.
QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 candidate = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(candidate));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // After the name in parentheses: state, then the parent's pid.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == pid)
            children.append(candidate);
    }
    return children;
}

bool groupGone(qint64 group)
{
    return ::kill(-pid_t(group), 0) != 0 && errno == ESRCH;
}

QStringList keysOf(const QJsonObject& json)
{
    QStringList keys;
    for (const QJsonValue row : json.value(QStringLiteral("rows")).toArray())
        keys.append(row.toObject().value(QStringLiteral("key")).toString());
    return keys;
}
} // namespace

class TestBenchRuns : public QObject
{
    Q_OBJECT
private slots:
    void scenarioReports_data();
    void scenarioReports();
    void scenarioThatCannotRunFails_data();
    void scenarioThatCannotRunFails();
    void wrongArgumentsAreRefused_data();
    void wrongArgumentsAreRefused();
    void askedToEndEndsTheWholeTree_data();
    void askedToEndEndsTheWholeTree();
};

// Each row: how the scenario is asked for and a row it must report with a figure.
void TestBenchRuns::scenarioReports_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("key");
    QTest::newRow("startup as a child")
        << QStringList{"--child", "startup", "--quick"} << "startup_to_first_paint";
    QTest::newRow("startup from the parent, as JSON")
        << QStringList{"startup", "--quick", "--json"} << "startup_to_first_paint";
    QTest::newRow("answers") << QStringList{"answers", "--quick", "--json"}
                             << "answer_to_screen_p99";
    QTest::newRow("schedule") << QStringList{"schedule", "--quick", "--json"}
                              << "poll_error_500ms_tool_over_loop_p99";
    QTest::newRow("pad-bars") << QStringList{"pad-bars", "--quick", "--json"}
                              << "pad_bars_painted_p99";
    QTest::newRow("line-log") << QStringList{"line-log", "--quick", "--json"}
                              << "line_flood_read_logged_cpu";
    // Both talk to the adapter's firmware on the simulated board.
    if (PSXPAD_HAS_ADAPTER_SIM) {
        QTest::newRow("pad-window")
            << QStringList{"pad-window", "--quick", "--json"} << "pad_cpu_per_poll_ratio";
        QTest::newRow("cli-full-polls")
            << QStringList{"cli-full-polls", "--quick", "--json"} << "cli_full_poll_answer_median";
    }
}

void TestBenchRuns::scenarioReports()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, key);
    QTemporaryDir folder;
    const Run run = bench(arguments, folder.path());
    QVERIFY2(run.exitCode == 0, run.out.constData());
    const QJsonObject json = QJsonDocument::fromJson(run.out).object();
    QCOMPARE(json.value(QStringLiteral("problems")).toArray(), QJsonArray{});
    QVERIFY2(keysOf(json).contains(key), qPrintable(keysOf(json).join(QLatin1Char(' '))));
    for (const QJsonValue row : json.value(QStringLiteral("rows")).toArray())
        if (row.toObject().value(QStringLiteral("key")).toString() == key)
            QVERIFY2(row.toObject().value(QStringLiteral("value")).toDouble() > 0,
                     run.out.constData());
}

// Each row: the arguments, and the problem the output must name.
void TestBenchRuns::scenarioThatCannotRunFails_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("problem");
    QTest::newRow("at-rest in a table")
        << QStringList{"at-rest"} << QByteArray("problem: at-rest needs an X server (DISPLAY)");
    QTest::newRow("changing as JSON")
        << QStringList{"changing", "--json"} << QByteArray("changing needs an X server (DISPLAY)");
    QTest::newRow("floods as a child")
        << QStringList{"--child", "floods"} << QByteArray("floods needs an X server (DISPLAY)");
    QTest::newRow("one that cannot run among ones that can")
        << QStringList{"pad-bars", "at-rest", "--quick"}
        << QByteArray("problem: at-rest needs an X server (DISPLAY)");
}

void TestBenchRuns::scenarioThatCannotRunFails()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, problem);
    QTemporaryDir folder;
    const Run run = bench(arguments, folder.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.out.contains(problem), run.out.constData());
}

void TestBenchRuns::wrongArgumentsAreRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("unknown scenario") << QStringList{"nosuch"};
    QTest::newRow("child without a scenario") << QStringList{"--child"};
    QTest::newRow("child of an unknown scenario") << QStringList{"--child", "nosuch"};
}

void TestBenchRuns::wrongArgumentsAreRefused()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir folder;
    const Run run = bench(arguments, folder.path());
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.err.startsWith("usage: psxpad-bench"));
    QVERIFY(run.out.isEmpty());
}

void TestBenchRuns::askedToEndEndsTheWholeTree_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

// The schedule scenario runs for minutes, its process forking two helpers: a benchmark that is
// asked to end takes all of them with it, and writes no figures of a run cut short.
void TestBenchRuns::askedToEndEndsTheWholeTree()
{
    QFETCH(int, signal);
    QTemporaryDir folder;
    QProcess bench;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    bench.setProcessEnvironment(env);
    bench.setWorkingDirectory(folder.path());
    bench.start(QStringLiteral(PSXPAD_BENCH_EXE), {QStringLiteral("schedule")});
    QVERIFY(bench.waitForStarted());
    QList<qint64> scenario;
    QTRY_VERIFY_WITH_TIMEOUT(!(scenario = childrenOf(bench.processId())).isEmpty(), 20000);
    // The scenario's helpers, so that the signal comes while the whole tree is there.
    QList<qint64> helpers;
    QTRY_VERIFY_WITH_TIMEOUT((helpers = childrenOf(scenario.first())).size() >= 1, 20000);
    ::kill(pid_t(bench.processId()), signal);
    // Generous against the 1 s it takes: a tree left behind runs on for the scenario's length.
    QVERIFY(bench.waitForFinished(10000));
    QCOMPARE(bench.exitCode(), 1);
    QVERIFY(bench.readAllStandardError().contains("psxpad-bench: stopped"));
    QTRY_VERIFY_WITH_TIMEOUT(groupGone(scenario.first()), 10000);
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("bench-results.json"))));
    // Nor the locks of the ports they held: left in the sticky lock folder, a lock of root's
    // keeps any other user from a pseudo-terminal that gets the same number later.
    const QList<qint64> tree = scenario + helpers;
    const QDir locks(QStringLiteral("/var/lock"));
    for (const QString& name : locks.entryList({QStringLiteral("LCK..*")}, QDir::Files)) {
        QFile lock(locks.filePath(name));
        if (lock.open(QIODevice::ReadOnly))
            QVERIFY2(!tree.contains(lock.readLine().trimmed().toLongLong()), qPrintable(name));
    }
}

QTEST_APPLESS_MAIN(TestBenchRuns)
#include "tst_bench_runs.moc"
