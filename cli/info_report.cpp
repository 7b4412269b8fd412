// SPDX-License-Identifier: MIT
#include "info_report.h"

#include "adapter_answers.h"
#include "adapter_requests.h"
#include "adapter_text.h"

namespace
{
// A board may still be starting: the poll is tried this often before nothing is said to answer.
constexpr int kSeedTries = 3;
} // namespace

void InfoReport::found(AdapterRun& run, const AdapterSignature& signature)
{
    m_capabilities = signature.capabilities;
    // The session asks for the pad and the counters as soon as it has found the adapter; they
    // are asked here only if it did not.
    m_out(signatureText(run.port(), signature));
}

void InfoReport::requestDone(AdapterRun& run, const AdapterExchange& exchange)
{
    const QByteArray name = "psxpad-cli: " + run.port().toLocal8Bit() + ": ";
    const auto command = static_cast<AdapterCommand>(exchange.command);
    if (command == AdapterCommand::PadInfo && m_pad.isEmpty()) {
        const auto info = exchange.frame ? decodePadInfo(*exchange.frame) : std::nullopt;
        if (!info) {
            run.note(name + "no answer to pad info\n");
            run.finish(1);
            return;
        }
        m_pad = padInfoText(*info);
    } else if (command == AdapterCommand::Counters && m_counters.isEmpty()) {
        const auto counters = exchange.frame ? decodeCounters(*exchange.frame) : std::nullopt;
        if (!counters) {
            run.note(name + "no answer to counters\n");
            run.finish(1);
            return;
        }
        m_counters = countersLine(*counters);
    }
}

void InfoReport::finishIfDone(AdapterRun& run)
{
    const bool wantPad = m_capabilities & kCanPadInfo;
    const bool wantCounters = m_capabilities & kCanCounters;
    if ((!wantPad || !m_pad.isEmpty()) && (!wantCounters || !m_counters.isEmpty())) {
        m_out(m_pad + m_counters);
        run.finish(0);
        return;
    }
    if (wantPad && m_pad.isEmpty() && !m_padAsked) {
        m_padAsked = true;
        run.session().sendNow(run.channel(), adapterRequest(AdapterCommand::PadInfo), run.nowMs());
    }
    if (wantCounters && m_counters.isEmpty() && !m_countersAsked) {
        m_countersAsked = true;
        run.session().sendNow(run.channel(), adapterRequest(AdapterCommand::Counters), run.nowMs());
    }
}

void InfoReport::seedOnly(AdapterRun& run)
{
    askSeed(run);
}

void InfoReport::askSeed(AdapterRun& run)
{
    ++m_seedTries;
    run.askSeedPoll([this, &run](const QByteArray& answer) {
        if (answer.size() == kAnswerSize) {
            m_out(seedAdapterLine(run.port()) + padIdLine(static_cast<std::uint8_t>(answer[0])));
            run.finish(0);
        } else if (m_seedTries < kSeedTries) {
            askSeed(run);
        } else {
            run.note("psxpad-cli: " + run.port().toLocal8Bit() + ": no adapter answers\n");
            run.finish(1);
        }
    });
}
