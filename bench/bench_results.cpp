// SPDX-License-Identifier: MIT
#include "bench_results.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTextStream>

#include <tuple>

namespace
{
// Turns one set of benchmark results into a JSON document and into an aligned text table with
// goals. Both take the results as const and derive the X floor, rest and exit figures through the
// same const methods, so the two outputs start from the same numbers. In the X and flood figures a
// negative value means missing: the JSON helper drops it and the table helper prints a dash. Goal
// verdicts appear only in the table and are worked out from the unrounded values.
QJsonObject summaryObject(const Summary& s, bool withMax)
{
    QJsonObject o{{QStringLiteral("median"), s.median},
                  {QStringLiteral("p99"), s.p99},
                  {QStringLiteral("n"), s.n}};
    // Only the answer-to-screen summary asks for the maximum; the timing error summaries go out
    // without it.
    if (withMax)
        o.insert(QStringLiteral("max"), s.max);
    return o;
}

// Callers put the check that data exists into the condition itself, so a figure that was never
// measured reads as not met.
QString verdict(bool met)
{
    return met ? QStringLiteral("met") : QStringLiteral("NOT met");
}

// A figure that may be missing (negative), with `decimals` places.
QString figure(double value, int decimals = 1)
{
    return value < 0 ? QStringLiteral("-") : QString::number(value, 'f', decimals);
}

// Missing figures are left out of the JSON rather than written as -1.
void insertPresent(QJsonObject& o, const QString& key, double value)
{
    // Zero counts as present. The value is rounded to three decimals: 12.34567 becomes 12345.67,
    // then 12346, then 12.346. Dividing by 1000.0 rather than 1000 keeps the fraction.
    if (value >= 0)
        o.insert(key, qRound64(value * 1000) / 1000.0);
}
} // namespace

double X11Figures::floorUs() const
{
    return meanOfPresent(floorRunsUs);
}

double X11Figures::restUs() const
{
    return meanOfPresent(restRunsUs);
}

// Divides the two means rather than averaging a ratio per run, so the number of floor runs and
// rest runs may differ.
double X11Figures::restOverFloor() const
{
    return ratioOfPresent(restUs(), floorUs());
}

// Both steps must be present. Adding a missing one would give a believable wrong time, such as 300
// + -1 = 299, so the sum is -1 as soon as either is negative.
double FloodFigures::exitMs() const
{
    return clickToBoxMs >= 0 && okToClosedMs >= 0 ? clickToBoxMs + okToClosedMs : -1;
}

QJsonDocument toJson(const BenchResults& r)
{
    // The inner keys are the poll interval in milliseconds, written as text because JSON keys are
    // strings; the values are microseconds.
    QJsonObject poll{{QStringLiteral("100"), summaryObject(r.pollError100Us, false)},
                     {QStringLiteral("500"), summaryObject(r.pollError500Us, false)}};
    QJsonObject sent{{QStringLiteral("100"), summaryObject(r.sentError100Us, false)},
                     {QStringLiteral("500"), summaryObject(r.sentError500Us, false)}};
    QJsonObject loop{{QStringLiteral("100"), summaryObject(r.loopError100Us, false)},
                     {QStringLiteral("500"), summaryObject(r.loopError500Us, false)}};
    QJsonObject x11;
    // When the X runs did not take place the object stays empty, but it is still put under its key
    // below, so a reader finds "x11" either way.
    if (r.x11.ran) {
        const X11Figures& x = r.x11;
        insertPresent(x11, QStringLiteral("floor_cpu_us_per_poll"), x.floorUs());
        insertPresent(x11, QStringLiteral("rest_cpu_us_per_poll"), x.restUs());
        insertPresent(x11, QStringLiteral("rest_over_floor"), x.restOverFloor());
        insertPresent(x11, QStringLiteral("all_change_cpu_us_per_poll"), x.changeUs);
        QJsonArray floorRuns;
        // The single runs are appended as they are, without the rounding and filtering of
        // insertPresent, so the array has one entry for each run.
        for (const double us : x.floorRunsUs)
            floorRuns.append(us);
        QJsonArray restRuns;
        for (const double us : x.restRunsUs)
            restRuns.append(us);
        x11.insert(QStringLiteral("floor_runs_us"), floorRuns);
        x11.insert(QStringLiteral("rest_runs_us"), restRuns);
        QJsonObject server;
        insertPresent(server, QStringLiteral("floor"), x.floorServerUs);
        insertPresent(server, QStringLiteral("rest"), x.restServerUs);
        insertPresent(server, QStringLiteral("all_change"), x.changeServerUs);
        x11.insert(QStringLiteral("x_server_us_per_poll"), server);
        QJsonObject paints;
        insertPresent(paints, QStringLiteral("floor"), x.floorPaints);
        insertPresent(paints, QStringLiteral("rest"), x.restPaints);
        insertPresent(paints, QStringLiteral("all_change"), x.changePaints);
        x11.insert(QStringLiteral("paints_per_poll"), paints);
        x11.insert(QStringLiteral("polls_per_run"), x.pollsPerRun);
    }
    // Each flood figure is left out on its own, so a partly finished flood run still hands over
    // what it measured.
    QJsonObject flood;
    insertPresent(flood, QStringLiteral("line_rate_cpu_percent"), r.flood.lineRateCpuPercent);
    insertPresent(flood, QStringLiteral("line_rate_bytes_per_s"), r.flood.lineRateBytesPerS);
    insertPresent(flood, QStringLiteral("line_rate_notifications_per_s"),
                  r.flood.lineRateNotificationsPerS);
    insertPresent(flood, QStringLiteral("line_rate_1ms_blocks_cpu_percent"),
                  r.flood.blocksCpuPercent);
    insertPresent(flood, QStringLiteral("full_speed_cpu_percent"), r.flood.fullCpuPercent);
    insertPresent(flood, QStringLiteral("full_speed_bytes_per_s"), r.flood.fullBytesPerS);
    insertPresent(flood, QStringLiteral("exit_ms"), r.flood.exitMs());
    // Two peaks are enough here, as the growth goal compares just these; the reading after 1000
    // answers is in the table only.
    QJsonObject rss{{QStringLiteral("after_10"), r.after10.peakKb},
                    {QStringLiteral("after_10000"), r.after10000.peakKb}};
    // QJsonObject keeps its keys sorted, so the order of this list does not set the order in the
    // output. Renaming a key does change what readers of the JSON must look for.
    QJsonObject root{
        {QStringLiteral("answer_to_screen_us"), summaryObject(r.answerToScreenUs, true)},
        {QStringLiteral("poll_error_us"), poll},
        {QStringLiteral("poll_sent_error_us"), sent},
        {QStringLiteral("timer_loop_error_us"), loop},
        {QStringLiteral("x11"), x11},
        {QStringLiteral("flood"), flood},
        {QStringLiteral("cpu_us_per_cycle"), r.cpuUsPerCycle},
        {QStringLiteral("rss_kb"), rss},
        {QStringLiteral("startup_ms"), r.startupMs},
        {QStringLiteral("machine"), r.machine},
    };
    return QJsonDocument(root);
}

// Shows more than the JSON does: the display-alone times, the rates of the 1 ms blocks, the two
// exit steps and the list of problems are found only here.
QString formatTable(const BenchResults& r)
{
    QString text;
    QTextStream out(&text);
    // Inside this lambda the parameter named figure hides the helper function of that name, so
    // callers format their numbers before passing them.
    auto row = [&out](const QString& what, const QString& figure, const QString& note = {}) {
        // A field width stays set on a QTextStream until it is changed, so it goes back to 0
        // before the note; otherwise the note and the line break would be padded too. A
        // 26-character label gets 8 spaces to reach 34, while a longer one is not cut and pushes
        // its row to the right.
        out << qSetFieldWidth(34) << Qt::left << what << qSetFieldWidth(36) << figure
            << qSetFieldWidth(0) << note << '\n';
    };
    const Summary& a = r.answerToScreenUs;
    // The wire time is about 1388.9 us, so a p99 of 700 us gives 0.504: the answer is shown in
    // about half the time it took to arrive.
    const double ratio = a.p99 / kAnswerWireUs;
    out << "machine: " << r.machine << "\n\n";
    row(QStringLiteral("answer to screen (us)"),
        QStringLiteral("median %1  p99 %2  max %3").arg(a.median).arg(a.p99).arg(a.max),
        QStringLiteral("n = %1").arg(a.n));
    // The sample count is part of the goal, so that a run without answers cannot pass on an empty
    // summary.
    row(QStringLiteral("  p99 / wire time of an answer"),
        QStringLiteral("%1 (wire %2 us)").arg(ratio, 0, 'f', 3).arg(kAnswerWireUs, 0, 'f', 0),
        QStringLiteral("goal < 1: ") + verdict(a.n > 0 && ratio < 1.0));
    const Summary& d = r.displayAloneUs;
    row(QStringLiteral("  of which the display alone (us)"),
        QStringLiteral("median %1  p99 %2  max %3").arg(d.median).arg(d.p99).arg(d.max),
        QStringLiteral("n = %1; called directly, no line").arg(d.n));
    // Each tuple holds the interval, then the errors seen by the device, those seen by the tool
    // and those of the bare loop. Naming std::tuple in the first entry gives the second braced
    // list its type.
    for (const auto& [ms, s, t, l] :
         {std::tuple{100, r.pollError100Us, r.sentError100Us, r.loopError100Us},
          {500, r.pollError500Us, r.sentError500Us, r.loopError500Us}}) {
        // Only the device's view is held to the goal; the two rows after it help to tell the
        // tool's own error from the machine's.
        row(QStringLiteral("poll error at %1 ms (us)").arg(ms),
            QStringLiteral("median %1  p99 %2").arg(s.median).arg(s.p99),
            QStringLiteral("n = %1; as the device saw them; goal p99 < 1000: %2")
                .arg(s.n)
                .arg(verdict(s.n > 0 && s.p99 < 1000)));
        row(QStringLiteral("  as the tool wrote them (us)"),
            QStringLiteral("median %1  p99 %2").arg(t.median).arg(t.p99),
            QStringLiteral("n = %1; the tool's own schedule").arg(t.n));
        row(QStringLiteral("  bare timerfd loop (us)"),
            QStringLiteral("median %1  p99 %2").arg(l.median).arg(l.p99),
            QStringLiteral("n = %1; same time, own process: the machine's jitter").arg(l.n));
    }
    row(QStringLiteral("CPU per poll cycle at 100 ms (us)"),
        QString::number(r.cpuUsPerCycle, 'f', 1),
        QStringLiteral("%1 answers in %2 cycles; offscreen, device in its own process")
            .arg(r.scheduleAnswers)
            .arg(r.scheduleCycles));
    if (r.x11.ran) {
        const X11Figures& x = r.x11;
        // Keeps a missing run visible in its place: 101.6, -1 and 99.2 become "102 - 99".
        auto runs = [](const std::vector<double>& us) {
            QStringList parts;
            for (const double u : us)
                parts.append(figure(u, 0));
            return parts.join(QLatin1Char(' '));
        };
        row(QStringLiteral("under X, CPU per poll: floor (us)"), figure(x.floorUs()),
            QStringLiteral("one circle red and back; runs %1; X server %2")
                .arg(runs(x.floorRunsUs), figure(x.floorServerUs)));
        // The lower bound matters because a missing ratio of -1 would otherwise satisfy <= 1.3.
        // The verdict uses the full value, so 1.304 is printed as 1.30 and still fails.
        const double ratio = x.restOverFloor();
        row(QStringLiteral("  tool at rest (us)"), figure(x.restUs()),
            QStringLiteral("%1x the floor; goal <= 1.3x: %2; runs %3; X server %4")
                .arg(figure(ratio, 2), verdict(ratio >= 0 && ratio <= 1.3), runs(x.restRunsUs),
                     figure(x.restServerUs)));
        row(QStringLiteral("  tool, every shape changing (us)"), figure(x.changeUs),
            QStringLiteral("%1 polls; X server %2")
                .arg(x.changePolls)
                .arg(figure(x.changeServerUs)));
        row(QStringLiteral("  paints per poll: floor"), figure(x.floorPaints),
            x.floorPaintsByWidget);
        row(QStringLiteral("  paints per poll: at rest"), figure(x.restPaints),
            x.restPaintsByWidget);
        row(QStringLiteral("  paints per poll: all changing"), figure(x.changePaints),
            x.changePaintsByWidget);
    }
    const FloodFigures& f = r.flood;
    // Any one of these three figures brings in the whole block; the others then show as dashes.
    if (f.lineRateCpuPercent >= 0 || f.exitMs() >= 0 || f.fullCpuPercent >= 0) {
        row(QStringLiteral("flood at line rate, CPU (% core)"), figure(f.lineRateCpuPercent, 2),
            QStringLiteral("byte by byte: %1 bytes/s, %2 notifications/s; goal < 5 %: %3")
                .arg(figure(f.lineRateBytesPerS, 0), figure(f.lineRateNotificationsPerS, 0),
                     verdict(f.lineRateCpuPercent >= 0 && f.lineRateCpuPercent < 5)));
        row(QStringLiteral("  in 1 ms blocks (% core)"), figure(f.blocksCpuPercent, 2),
            QStringLiteral("%1 bytes/s, %2 notifications/s, as a USB adapter passes them on")
                .arg(figure(f.blocksBytesPerS, 0), figure(f.blocksNotificationsPerS, 0)));
        row(QStringLiteral("flood at full speed, CPU (% core)"), figure(f.fullCpuPercent, 1),
            QStringLiteral("device wrote %1 bytes/s; %2 polls/s went out")
                .arg(figure(f.fullBytesPerS, 0), figure(f.fullPollsPerS, 1)));
        // Both steps count towards the limit: 300 ms to the box and 250 ms to close make 550 ms,
        // which meets the goal.
        row(QStringLiteral("  exit during it (ms)"), figure(f.exitMs(), 1),
            QStringLiteral("click to box %1, OK to closed %2; goal < 1000: %3")
                .arg(figure(f.clickToBoxMs), figure(f.okToClosedMs),
                     verdict(f.exitMs() >= 0 && f.exitMs() < 1000)));
    }
    row(QStringLiteral("RSS after 10 answers (KiB)"),
        QStringLiteral("peak %1  current %2").arg(r.after10.peakKb).arg(r.after10.currentKb));
    row(QStringLiteral("RSS after 1000 answers (KiB)"),
        QStringLiteral("peak %1  current %2").arg(r.after1000.peakKb).arg(r.after1000.currentKb));
    // No tolerance is given: a peak of 50004 KiB after one of 50000 KiB is growth. A negative
    // later reading fails through the first test, and a negative early one because any valid later
    // peak exceeds it.
    row(QStringLiteral("RSS after 10000 answers (KiB)"),
        QStringLiteral("peak %1  current %2").arg(r.after10000.peakKb).arg(r.after10000.currentKb),
        QStringLiteral("goal no growth: ") +
            verdict(r.after10000.peakKb >= 0 && r.after10000.peakKb <= r.after10.peakKb));
    row(QStringLiteral("start-up to first paint (ms)"), QString::number(r.startupMs, 'f', 1),
        QStringLiteral("median of %1 runs").arg(r.startupRuns));
    // Problems come last, one a line, and do not alter the verdicts above.
    for (const QString& problem : r.problems)
        out << "problem: " << problem << '\n';
    return text;
}
