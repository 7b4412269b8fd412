// SPDX-License-Identifier: MIT
// pad-bars: from a full poll's frame to the last pressure bar it changed painted, on the pad
// window alone.
#include "Unit3.h"
#include "adapter_answers.h"
#include "adapter_frame_reader.h"
#include "cpu_time.h"
#include "pressure_bar.h"
#include "scenarios.h"
#include "stats.h"

#include <QApplication>
#include <QEvent>
#include <QTest>

#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <set>

namespace
{
constexpr int kAnswers = 3000;
constexpr int kQuickAnswers = 500;
constexpr int kWarmup = 20;

// When each bar's latest paint was done: the filter paints the bar itself, so that the time is
// taken once its picture is drawn.
class BarPaints : public QObject
{
public:
    std::map<QObject*, qint64> paintedAt;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        watched->event(event);
        paintedAt[watched] = monotonicUs();
        return true;
    }
};

// Answer `n` of a session in which a few buttons are pressed and released in turn and both
// sticks go round their gates: three bars change at every answer, and the sticks' figures and
// outlines with them.
QByteArray answerFrame(int n)
{
    QByteArray payload(1, '\0');
    const double a = (n % 90) * 4 * std::numbers::pi / 180;
    const auto axis = [](double v) {
        return char(std::lround(127.5 + 127 * v));
    };
    payload.append(QByteArray::fromHex("795affff"));
    payload.append(axis(std::cos(a))).append(axis(-std::sin(a)));
    payload.append(axis(std::cos(-a))).append(axis(std::sin(a)));
    for (int button = 0; button < kPressureCount; ++button)
        payload.append(char(button % 4 == n % 4 ? (n * 37 + button * 11) % 256 : 0));
    return adapterFrameBytes({std::uint8_t(AdapterCommand::FullPoll), payload});
}
} // namespace

void padBarsScenario(Results& results, BenchOptions& options)
{
    QApplication app(options.argc, options.argv);
    TForm3 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        results.problems.append(QStringLiteral("the pad window was never exposed"));
        return;
    }
    form.showPadInfo(
        *decodePadInfo({std::uint8_t(AdapterCommand::PadInfo), QByteArray::fromHex("7903010201")}));
    BarPaints paints;
    for (int i = 0; i < kPressureCount; ++i)
        form.pressureBar(PressureButton(i))->installEventFilter(&paints);

    const int answers = options.quick ? kQuickAnswers : kAnswers;
    std::vector<qint64> latencies;
    latencies.reserve(std::size_t(answers));
    std::vector<qint64> whole; // to everything the answer changed drawn, the sticks included
    whole.reserve(std::size_t(answers));
    AdapterFrameReader reader;
    for (int n = 0; n < answers + kWarmup; ++n) {
        const QByteArray frame = answerFrame(n);
        std::array<int, kPressureCount> before{};
        for (int i = 0; i < kPressureCount; ++i)
            before[std::size_t(i)] = form.pressureBar(PressureButton(i))->value();
        paints.paintedAt.clear();

        const qint64 start = monotonicUs();
        reader.append(frame);
        const std::optional<AdapterFrame> decoded = reader.next();
        const std::optional<FullPoll> poll = decoded ? decodeFullPoll(*decoded) : std::nullopt;
        if (!poll) {
            results.problems.append(QStringLiteral("answer %1 did not decode").arg(n));
            return;
        }
        form.showFullPoll(*poll);
        std::set<QObject*> changed;
        for (int i = 0; i < kPressureCount; ++i)
            if (form.pressureBar(PressureButton(i))->value() != before[std::size_t(i)])
                changed.insert(form.pressureBar(PressureButton(i)));
        const auto lastPainted = [&] {
            qint64 last = 0;
            for (QObject* bar : changed) {
                const auto at = paints.paintedAt.find(bar);
                if (at == paints.paintedAt.end())
                    return qint64(-1);
                last = std::max(last, at->second);
            }
            return last;
        };
        // The repaints come from the event loop, as they do after a notification returns.
        for (int spins = 0; lastPainted() < 0 && spins < 1000; ++spins)
            QCoreApplication::processEvents();
        const qint64 end = lastPainted();
        if (end < 0) {
            results.problems.append(
                QStringLiteral("answer %1: a changed bar was never painted").arg(n));
            return;
        }
        // What the answer left to draw (the sticks) is drawn before the next one comes, as it is
        // between two polls.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        if (n >= kWarmup && !changed.empty()) {
            latencies.push_back(end - start);
            whole.push_back(monotonicUs() - start);
        }
    }
    results.addSeries(QStringLiteral("pad_bars_painted"), QStringLiteral("us"), latencies,
                      QStringLiteral("n = %1, offscreen, 3 bars and both sticks changing; full "
                                     "poll frame to the last changed bar painted")
                          .arg(latencies.size()),
                      1000, true);
    results.addSeries(QStringLiteral("pad_answer_all_drawn"), QStringLiteral("us"), whole,
                      QStringLiteral("the sticks' figures, outlines and plots too"));
}
