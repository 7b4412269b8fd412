// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_run.h"

#include <QByteArray>

#include <functional>
#include <optional>

inline constexpr int kSweepPolls = 50;

// --sweep: full polls at each bus clock the adapter can set, a line per clock that was swept to
// its end with the counters' growth over it. The counters are read, never reset; the clock is
// put back as it was found however the sweep ends. 0 when the highest clock answered every poll.
class SweepReport : public AdapterReport
{
public:
    using Output = std::function<void(const QByteArray&)>;
    explicit SweepReport(Output out) : m_out(std::move(out)) {}

    void found(AdapterRun& run, const AdapterSignature& signature) override;
    void seedOnly(AdapterRun& run) override;
    void requestDone(AdapterRun& run, const AdapterExchange& exchange) override;
    void idle(AdapterRun& run) override;

private:
    enum class Step { Settling, Clock, CountersBefore, Polls, CountersAfter };
    void next(AdapterRun& run);
    void nextClock(AdapterRun& run);
    void send(AdapterRun& run, const QByteArray& request);

    Output m_out;
    AdapterSignature m_signature;
    Step m_step = Step::Settling;
    bool m_stepDone = false; // the step's answer (or its absence) is in
    int m_clock = -1;        // the BusClock under test
    std::optional<BusCounters> m_before;
    std::optional<BusCounters> m_after;
    int m_polls = 0;
    int m_answered = 0;
    bool m_highestPassed = false;
};
