// SPDX-License-Identifier: MIT
// startup: from starting the program to the first paint of its connection window.
#include "Unit1.h"
#include "cpu_time.h"
#include "scenarios.h"
#include "start_up.h"
#include "stats.h"

#include <QApplication>
#include <QProcess>

#include <cstdio>

namespace
{
constexpr int kRuns = 7;

class FirstPaint : public QObject
{
public:
    explicit FirstPaint(qint64 launchedUs) : m_launchedUs(launchedUs) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_launchedUs > 0) {
            std::printf("%lld\n", static_cast<long long>(monotonicUs() - m_launchedUs));
            std::fflush(stdout);
            m_launchedUs = 0;
            QCoreApplication::exit(0);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    qint64 m_launchedUs;
};
} // namespace

int runFirstPaint(int argc, char** argv, qint64 launchedUs)
{
    QApplication app(argc, argv);
    FirstPaint probe(launchedUs);
    return runStartUp(app, [&probe](TForm1& form1) { form1.installEventFilter(&probe); });
}

void startupScenario(Results& results, BenchOptions& options)
{
    QCoreApplication app(options.argc, options.argv);
    std::fputs("start-up...\n", stderr);
    std::vector<qint64> runs;
    for (int i = 0; i < kRuns; ++i) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The time is taken last, just before the start, and includes fork, exec, loading the
        // libraries and listing the ports.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("first-paint"), QString::number(monotonicUs())});
        const bool finished = child.waitForFinished(30000) && child.exitCode() == 0;
        bool ok = false;
        const qint64 us = child.readAllStandardOutput().trimmed().toLongLong(&ok);
        if (!finished || !ok) {
            child.kill();
            child.waitForFinished(1000);
            results.problems.append(QStringLiteral("the start-up run printed no time"));
            break;
        }
        runs.push_back(us);
    }
    if (!runs.empty())
        results.add(QStringLiteral("startup_to_first_paint"), QStringLiteral("ms"),
                    double(summarizeSeries(runs).median) / 1000,
                    QStringLiteral("median of %1, offscreen").arg(runs.size()));
}
