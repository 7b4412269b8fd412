// SPDX-License-Identifier: MIT
#include "adapter_reports.h"

#include "adapter_answers.h"
#include "adapter_conversation.h"
#include "adapter_requests.h"
#include "adapter_text.h"
#include "receive_state.h"

namespace
{

// A poll's 8 bytes from an adapter that has no frames: tried a few times, as a board may still
// be starting.
std::optional<std::uint8_t> seedPollId(AdapterConversation& adapter)
{
    constexpr int kTries = 3;
    for (int i = 0; i < kTries && !adapter.stopped(); ++i) {
        const QByteArray answer =
            adapter.askRaw(QByteArray(1, kPollRequest), kAnswerSize, kAnswerTimeLimitMs);
        if (answer.size() == kAnswerSize)
            return static_cast<std::uint8_t>(answer[0]);
    }
    return std::nullopt;
}

template <typename T>
std::optional<T> askFor(AdapterConversation& adapter, const QByteArray& request,
                        AdapterCommand answer, std::optional<T> (*decode)(const AdapterFrame&))
{
    const auto frame = adapter.ask(request, answer, kAnswerTimeLimitMs);
    return frame ? decode(*frame) : std::nullopt;
}

} // namespace

int reportInfo(AdapterConversation& adapter, const QString& port, const ReportOutput& out,
               const ReportOutput& notes)
{
    const QByteArray name = port.toLocal8Bit();
    if (adapter.discover() != AdapterDiscovery::Result::Extended) {
        const auto id = seedPollId(adapter);
        if (!id) {
            notes("psxpad-cli: " + name + ": no adapter answers\n");
            return 1;
        }
        out(seedAdapterLine(port) + padIdLine(*id));
        return 0;
    }
    const AdapterSignature signature = *adapter.discovery().signature();
    out(signatureText(port, signature));
    if (signature.capabilities & kCanPadInfo) {
        const auto info = askFor(adapter, adapterRequest(AdapterCommand::PadInfo),
                                 AdapterCommand::PadInfo, decodePadInfo);
        if (!info) {
            notes("psxpad-cli: " + name + ": no answer to pad info\n");
            return 1;
        }
        out(padInfoText(*info));
    }
    if (signature.capabilities & kCanCounters) {
        const auto counters = askFor(adapter, adapterRequest(AdapterCommand::Counters),
                                     AdapterCommand::Counters, decodeCounters);
        if (!counters) {
            notes("psxpad-cli: " + name + ": no answer to counters\n");
            return 1;
        }
        out(countersLine(*counters));
    }
    return 0;
}

int reportSweep(AdapterConversation& adapter, const QString& port, const ReportOutput& out,
                const ReportOutput& notes)
{
    const QByteArray name = port.toLocal8Bit();
    if (adapter.discover() != AdapterDiscovery::Result::Extended) {
        notes("psxpad-cli: " + seedAdapterLine(port));
        return 1;
    }
    const AdapterSignature signature = *adapter.discovery().signature();
    constexpr std::uint8_t kNeeded = kCanFullPoll | kCanBusClock | kCanCounters;
    if ((signature.capabilities & kNeeded) != kNeeded || signature.clocks == 0) {
        notes("psxpad-cli: " + name + ": the adapter cannot set its bus clock\n");
        return 1;
    }
    bool highestPassed = false;
    for (int k = 0; k < kBusClockCount && !adapter.stopped(); ++k) {
        if (!(signature.clocks & (1 << k)))
            continue;
        const auto clock = static_cast<BusClock>(k);
        const auto set =
            askFor(adapter, busClockRequest(clock), AdapterCommand::BusClock, decodeBusClock);
        if (!set || set->clock != clock) {
            notes("psxpad-cli: " + name + ": the adapter did not set " + busClockName(clock) +
                  '\n');
            highestPassed = false;
            continue;
        }
        askFor(adapter, adapterRequest(AdapterCommand::CountersReset),
               AdapterCommand::CountersReset, decodeCounters);
        int answered = 0;
        for (int i = 0; i < kSweepPolls && !adapter.stopped(); ++i) {
            const auto poll = askFor(adapter, adapterRequest(AdapterCommand::FullPoll),
                                     AdapterCommand::FullPoll, decodeFullPoll);
            if (poll && poll->busResult == 0)
                ++answered;
        }
        const auto counters = askFor(adapter, adapterRequest(AdapterCommand::Counters),
                                     AdapterCommand::Counters, decodeCounters);
        out(sweepLine(clock, answered, kSweepPolls, counters.value_or(BusCounters{})));
        highestPassed = answered == kSweepPolls;
    }
    // The clock it had before: a sweep is a test, not a setting.
    askFor(adapter, busClockRequest(signature.clock), AdapterCommand::BusClock, decodeBusClock);
    return highestPassed && !adapter.stopped() ? 0 : 1;
}
