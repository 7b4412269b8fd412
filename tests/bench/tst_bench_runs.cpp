// SPDX-License-Identifier: MIT
// psxpad-bench as a program: each scenario that runs without a display runs and reports its
// rows, and one that cannot run says so and fails the run.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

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
    QTest::newRow("pad-window") << QStringList{"pad-window", "--quick", "--json"}
                                << "pad_poll_error_p99_ratio";
    QTest::newRow("pad-bars") << QStringList{"pad-bars", "--quick", "--json"}
                              << "pad_bars_painted_p99";
    if (PSXPAD_HAS_ADAPTER_SIM)
        QTest::newRow("cli-full-polls")
            << QStringList{"cli-full-polls", "--quick", "--json"} << "cli_full_poll_answer_median";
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

QTEST_APPLESS_MAIN(TestBenchRuns)
#include "tst_bench_runs.moc"
