// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_run.h"

#include <QByteArray>

#include <functional>

// --info: the adapter's signature, or that it answers only the poll; the pad; the counters.
// 1 when nothing answers.
class InfoReport : public AdapterReport
{
public:
    using Output = std::function<void(const QByteArray&)>;
    explicit InfoReport(Output out) : m_out(std::move(out)) {}

    void found(AdapterRun& run, const AdapterSignature& signature) override;
    void seedOnly(AdapterRun& run) override;
    void requestDone(AdapterRun& run, const AdapterExchange& exchange) override;
    void idle(AdapterRun& run) override { finishIfDone(run); }

private:
    void askSeed(AdapterRun& run);
    void finishIfDone(AdapterRun& run);

    Output m_out;
    std::uint8_t m_capabilities = 0;
    QByteArray m_pad;      // the pad's lines, once they came
    QByteArray m_counters; // the counters' line, once it came
    bool m_padAsked = false;
    bool m_countersAsked = false;
    int m_seedTries = 0;
};
