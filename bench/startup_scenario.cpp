// SPDX-License-Identifier: MIT
#include "startup_scenario.h"

#include "Unit1.h"
#include "bench_clock.h"
#include "start_up.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QProcess>

#include <cstdio>

namespace
{
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(qint64 launchedUs) : m_launchedUs(launchedUs) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Paint) {
            m_seen = true;
            const qint64 elapsed = monotonicUs() - m_launchedUs;
            std::printf("startup_us=%lld\n", static_cast<long long>(elapsed));
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    qint64 m_launchedUs;
    bool m_seen = false;
};
} // namespace

int runStartupChild(int argc, char** argv, qint64 launchedUs)
{
    QApplication app(argc, argv);
    FirstPaint probe(launchedUs);
    return runStartUp(app, [&probe](TForm1& form1) { form1.installEventFilter(&probe); });
}

std::vector<qint64> measureStartup(int runs, QString* error)
{
    std::vector<qint64> results;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const qint64 launched = monotonicUs();
        child.setArguments({QString::fromLatin1(kStartupChildArg), QString::number(launched)});
        child.start();
        if (!child.waitForFinished(30000) || child.exitStatus() != QProcess::NormalExit ||
            child.exitCode() != 0) {
            child.kill();
            child.waitForFinished(1000);
            *error = QStringLiteral("start-up child failed: ") + child.errorString();
            break;
        }
        const QByteArray out = child.readAllStandardOutput();
        const qsizetype at = out.indexOf("startup_us=");
        bool ok = false;
        const qint64 us = at < 0 ? 0 : out.mid(at + 11).trimmed().toLongLong(&ok);
        if (!ok) {
            *error = QStringLiteral("start-up child printed no time");
            break;
        }
        results.push_back(us);
    }
    return results;
}
