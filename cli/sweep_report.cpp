// SPDX-License-Identifier: MIT
#include "sweep_report.h"

#include "adapter_answers.h"
#include "adapter_requests.h"
#include "adapter_text.h"

namespace
{

// What the counters grew by; they wrap as the adapter's 32-bit counts do.
BusCounters grownBy(const BusCounters& after, const BusCounters& before)
{
    return {after.exchanges - before.exchanges, after.noAck - before.noAck,
            after.allFF - before.allFF,         after.bad5A - before.bad5A,
            after.padGone - before.padGone,     after.padBack - before.padBack};
}

} // namespace

void SweepReport::found(AdapterRun& run, const AdapterSignature& signature)
{
    constexpr std::uint8_t kNeeded = kCanFullPoll | kCanBusClock | kCanCounters;
    if ((signature.capabilities & kNeeded) != kNeeded || signature.clocks == 0) {
        run.note("psxpad-cli: " + run.port().toLocal8Bit() +
                 ": the adapter cannot set its bus clock\n");
        run.finish(1);
        return;
    }
    m_signature = signature;
    // What the session asks right after discovery goes first.
    m_step = Step::Settling;
    m_stepDone = true;
}

void SweepReport::seedOnly(AdapterRun& run)
{
    run.note("psxpad-cli: " + seedAdapterLine(run.port()));
    run.finish(1);
}

void SweepReport::requestDone(AdapterRun& run, const AdapterExchange& exchange)
{
    const auto command = static_cast<AdapterCommand>(exchange.command);
    switch (m_step) {
    case Step::Settling:
        break;
    case Step::Clock:
        if (command == AdapterCommand::BusClock && !m_stepDone) {
            m_stepDone = true;
            const auto set = exchange.frame ? decodeBusClock(*exchange.frame) : std::nullopt;
            if (!set || set->clock != static_cast<BusClock>(m_clock)) {
                run.note("psxpad-cli: " + run.port().toLocal8Bit() + ": the adapter did not set " +
                         busClockName(static_cast<BusClock>(m_clock)) + '\n');
                m_highestPassed = false;
                m_step = Step::Settling; // on to the next clock
            }
        }
        break;
    case Step::CountersBefore:
    case Step::CountersAfter:
        if (command == AdapterCommand::Counters && !m_stepDone) {
            m_stepDone = true;
            const auto counters = exchange.frame ? decodeCounters(*exchange.frame) : std::nullopt;
            (m_step == Step::CountersBefore ? m_before : m_after) = counters;
        }
        break;
    case Step::Polls:
        if (command == AdapterCommand::FullPoll && !m_stepDone) {
            m_stepDone = true;
            ++m_polls;
            const auto poll = exchange.frame ? decodeFullPoll(*exchange.frame) : std::nullopt;
            if (poll && poll->busResult == 0)
                ++m_answered;
        }
        break;
    }
}

// One request at a time, each once the line has nothing else under way: a version-1 adapter's
// answers are told apart by their order alone.
void SweepReport::idle(AdapterRun& run)
{
    if (m_stepDone)
        next(run);
}

void SweepReport::send(AdapterRun& run, const QByteArray& request)
{
    m_stepDone = false;
    if (run.session().sendNow(run.channel(), request, run.nowMs()) == 0)
        run.finish(1);
}

void SweepReport::next(AdapterRun& run)
{
    switch (m_step) {
    case Step::Settling:
        return nextClock(run);
    case Step::Clock:
        m_step = Step::CountersBefore;
        return send(run, adapterRequest(AdapterCommand::Counters));
    case Step::CountersBefore:
        m_step = Step::Polls;
        m_polls = 0;
        m_answered = 0;
        [[fallthrough]];
    case Step::Polls:
        if (m_polls < kSweepPolls) {
            m_stepDone = false;
            if (run.pollForReport() != AdapterSession::PollOutcome::Written)
                run.finish(1);
            return;
        }
        m_step = Step::CountersAfter;
        return send(run, adapterRequest(AdapterCommand::Counters));
    case Step::CountersAfter: {
        const BusCounters grown =
            m_before && m_after ? grownBy(*m_after, *m_before) : BusCounters{};
        m_out(sweepLine(static_cast<BusClock>(m_clock), m_answered, kSweepPolls, grown));
        m_highestPassed = m_answered == kSweepPolls;
        return nextClock(run);
    }
    }
}

void SweepReport::nextClock(AdapterRun& run)
{
    do {
        ++m_clock;
    } while (m_clock < kBusClockCount && !(m_signature.clocks & (1 << m_clock)));
    if (m_clock >= kBusClockCount) {
        // The clock it had before is put back as the run leaves: a sweep is a test, not a
        // setting.
        run.finish(m_highestPassed ? 0 : 1);
        return;
    }
    m_step = Step::Clock;
    send(run, busClockRequest(static_cast<BusClock>(m_clock)));
}
