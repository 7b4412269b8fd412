#include "schedule_scenario.h"

#include "bench_clock.h"
#include "bench_rig.h"

#include <QEventLoop>
#include <QTimer>

ScheduleRun runSchedule(BenchRig& rig, int intervalMs, int intervals)
{
    ScheduleRun run;
    run.intervalMs = intervalMs;
    TForm2& form = rig.form2();
    QEventLoop loop;
    QTimer::singleShot((intervals + 3) * intervalMs + 5000, &loop, [&] {
        run.error = QStringLiteral("only %1 polls").arg(run.pollsUs.size());
        loop.quit();
    });

    qint64 cpuAtFirst = 0;
    int answersAtFirst = 0;
    // A poll written just before the change may still be read after it: the first one is skipped.
    bool skipped = false;
    const auto connection =
        QObject::connect(&rig.sim(), &SimController::pollReceived, &loop, [&](qint64 us) {
            if (!skipped) {
                skipped = true;
                return;
            }
            run.pollsUs.push_back(us);
            if (run.pollsUs.size() == 1) {
                cpuAtFirst = processCpuUs();
                answersAtFirst = rig.answersShown();
            } else if (run.pollsUs.size() == std::size_t(intervals) + 1) {
                run.cpuUs = processCpuUs() - cpuAtFirst;
                run.answers = rig.answersShown() - answersAtFirst;
                loop.quit();
            }
        });
    if (!form.Timer1->isActive())
        form.Timer1->start();
    form.SpinEdit1Change(QString::number(intervalMs));
    loop.exec();
    QObject::disconnect(connection);
    return run;
}
