// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_run.h"
#include "cli_options.h"
#include "guided_test.h"
#include "report_files.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

// --test: the guided test from the command line. Each step is printed as it starts and as it
// ends, the keys come as lines on standard input, and with --report the record is written after
// every step, so that a run cut short (the port lost, a signal, a crash) goes on where it was
// when started again with the same file.
class GuidedReport : public AdapterReport
{
public:
    using Output = std::function<void(const QByteArray&)>;
    GuidedReport(const CliOptions& options, Output out);

    void found(AdapterRun& run, const AdapterSignature& signature) override;
    void seedOnly(AdapterRun& run) override;
    void requestDone(AdapterRun& run, const AdapterExchange& exchange) override;
    void idle(AdapterRun& run) override;
    void interrupted(AdapterRun& run) override;

private:
    enum class Phase { Settling, PadInfo, Mode, Testing };

    void key(const QString& line);
    void tick();
    void next();
    void seedTick();
    void send(const QByteArray& request);
    void begin(PadKind kind, int id);
    void padInfoDone(const std::optional<PadInfo>& info);
    // After anything that may have changed the test: what ended is said, what starts is asked,
    // and the record is written.
    void changed();
    void end();
    void writeRecord(bool whole);

    const CliOptions& m_options;
    Output m_out;
    AdapterRun* m_run = nullptr;
    GuidedTest m_test;
    std::optional<ReportFiles> m_files;
    QTimer m_timer;
    GuidedTest::AdapterFacts m_facts;
    Phase m_phase = Phase::Settling;
    bool m_stepDone = true; // our request's answer (or its absence) is in
    bool m_pollDue = false; // the interval has passed since the latest poll
    bool m_seedOut = false; // a seed poll is under way
    bool m_noPadSaid = false;
    bool m_ended = false;
    std::optional<MotorState> m_motors; // as the adapter last confirmed or was last asked
    std::optional<BusClock> m_clock;
    // What was last printed of the test.
    int m_shownIndex = -2;
    int m_shownAttempts = -1;
    QList<StepResult> m_shownResults;
    std::uint16_t m_shownOthers = 0;
    QStringList m_early; // keys that came before the pad was known
    QString m_shownSeen;
    QElapsedTimer m_seenClock;
};
