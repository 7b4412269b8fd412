#include "bench_results.h"

#include <QJsonObject>
#include <QTextStream>

namespace
{
QJsonObject summaryObject(const Summary& s, bool withMax)
{
    QJsonObject o{{QStringLiteral("median"), s.median},
                  {QStringLiteral("p99"), s.p99},
                  {QStringLiteral("n"), s.n}};
    if (withMax)
        o.insert(QStringLiteral("max"), s.max);
    return o;
}

QString verdict(bool met)
{
    return met ? QStringLiteral("met") : QStringLiteral("NOT met");
}
} // namespace

QJsonDocument toJson(const BenchResults& r)
{
    QJsonObject poll{{QStringLiteral("100"), summaryObject(r.pollError100Us, false)},
                     {QStringLiteral("500"), summaryObject(r.pollError500Us, false)}};
    QJsonObject rss{{QStringLiteral("after_10"), r.after10.peakKb},
                    {QStringLiteral("after_10000"), r.after10000.peakKb}};
    QJsonObject root{
        {QStringLiteral("answer_to_screen_us"), summaryObject(r.answerToScreenUs, true)},
        {QStringLiteral("poll_error_us"), poll},
        {QStringLiteral("cpu_us_per_cycle"), r.cpuUsPerCycle},
        {QStringLiteral("rss_kb"), rss},
        {QStringLiteral("startup_ms"), r.startupMs},
        {QStringLiteral("machine"), r.machine},
    };
    return QJsonDocument(root);
}

QString formatTable(const BenchResults& r)
{
    QString text;
    QTextStream out(&text);
    auto row = [&out](const QString& what, const QString& figure, const QString& note = {}) {
        out << qSetFieldWidth(34) << Qt::left << what << qSetFieldWidth(36) << figure
            << qSetFieldWidth(0) << note << '\n';
    };
    const Summary& a = r.answerToScreenUs;
    const double ratio = a.p99 / kAnswerWireUs;
    out << "machine: " << r.machine << "\n\n";
    row(QStringLiteral("answer to screen (us)"),
        QStringLiteral("median %1  p99 %2  max %3").arg(a.median).arg(a.p99).arg(a.max),
        QStringLiteral("n = %1").arg(a.n));
    row(QStringLiteral("  p99 / wire time of an answer"),
        QStringLiteral("%1 (wire %2 us)").arg(ratio, 0, 'f', 3).arg(kAnswerWireUs, 0, 'f', 0),
        QStringLiteral("goal < 1: ") + verdict(a.n > 0 && ratio < 1.0));
    const Summary& d = r.displayAloneUs;
    row(QStringLiteral("  of which the display alone (us)"),
        QStringLiteral("median %1  p99 %2  max %3").arg(d.median).arg(d.p99).arg(d.max),
        QStringLiteral("n = %1; called directly, no line").arg(d.n));
    for (const auto& [ms, s] : {std::pair{100, r.pollError100Us}, {500, r.pollError500Us}}) {
        row(QStringLiteral("poll error at %1 ms (us)").arg(ms),
            QStringLiteral("median %1  p99 %2").arg(s.median).arg(s.p99),
            QStringLiteral("n = %1; goal p99 < 1000: %2")
                .arg(s.n)
                .arg(verdict(s.n > 0 && s.p99 < 1000)));
    }
    row(QStringLiteral("CPU per poll cycle at 100 ms (us)"),
        QString::number(r.cpuUsPerCycle, 'f', 1),
        QStringLiteral("%1 answers in %2 cycles; simulator in the same process")
            .arg(r.scheduleAnswers)
            .arg(r.scheduleCycles));
    row(QStringLiteral("RSS after 10 answers (KiB)"),
        QStringLiteral("peak %1  current %2").arg(r.after10.peakKb).arg(r.after10.currentKb));
    row(QStringLiteral("RSS after 1000 answers (KiB)"),
        QStringLiteral("peak %1  current %2").arg(r.after1000.peakKb).arg(r.after1000.currentKb));
    row(QStringLiteral("RSS after 10000 answers (KiB)"),
        QStringLiteral("peak %1  current %2").arg(r.after10000.peakKb).arg(r.after10000.currentKb),
        QStringLiteral("goal no growth: ") +
            verdict(r.after10000.peakKb >= 0 && r.after10000.peakKb <= r.after10.peakKb));
    row(QStringLiteral("start-up to first paint (ms)"), QString::number(r.startupMs, 'f', 1),
        QStringLiteral("median of %1 runs").arg(r.startupRuns));
    for (const QString& problem : r.problems)
        out << "problem: " << problem << '\n';
    return text;
}
