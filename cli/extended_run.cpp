// SPDX-License-Identifier: MIT
#include "extended_run.h"

#include "adapter_answers.h"
#include "adapter_conversation.h"
#include "adapter_requests.h"
#include "adapter_text.h"
#include "open_errors.h"

ExtendedRun::ExtendedRun(AdapterConversation& adapter, const CliOptions& options,
                         AnswerPrinter& printer, Notes notes)
    : m_adapter(adapter), m_options(options), m_printer(printer), m_notes(std::move(notes))
{
    m_lossWatch = QObject::connect(&m_adapter, &AdapterConversation::deviceLost, &m_adapter,
                                   [this](const QString& reason, int code) {
                                       m_tally.portLost = true;
                                       m_notes(lossLine(m_options.port, reason, code));
                                   });
}

ExtendedRun::~ExtendedRun()
{
    QObject::disconnect(m_lossWatch);
}

bool ExtendedRun::applySettings()
{
    const AdapterSignature signature =
        m_adapter.discovery().signature().value_or(AdapterSignature{});
    const QByteArray name = "psxpad-cli: " + m_options.port.toLocal8Bit() + ": ";
    if (!(signature.capabilities & kCanFullPoll)) {
        m_notes(name + "the adapter has no full poll\n");
        return false;
    }
    if (m_options.pressure) {
        if (!(signature.capabilities & kCanMode)) {
            m_notes(name + "the adapter cannot set the pad's mode\n");
            return false;
        }
        // The pad is left as it was found: the mode is the run's, as the motors are.
        if (!m_modeBefore && (signature.capabilities & kCanPadInfo)) {
            const auto before = m_adapter.ask(adapterRequest(AdapterCommand::PadInfo),
                                              AdapterCommand::PadInfo, kAnswerTimeLimitMs);
            if (const auto info = before ? decodePadInfo(*before) : std::nullopt)
                m_modeBefore = std::pair{info->mode, info->pressure};
        }
        const auto frame = m_adapter.ask(modeRequest(PadMode::AnalogLocked, true),
                                         AdapterCommand::Mode, kModeTimeLimitMs);
        m_padInfo = frame ? decodePadInfo(*frame) : std::nullopt;
        if (!m_padInfo) {
            m_notes(name + "no answer to the mode request\n");
            return false;
        }
    }
    if (m_options.motors) {
        if (!(signature.capabilities & kCanMotors)) {
            m_notes(name + "the adapter has no motors command\n");
            return false;
        }
        m_motorsSet = true;
        const auto frame = m_adapter.ask(motorsRequest(*m_options.motors), AdapterCommand::Motors,
                                         kAnswerTimeLimitMs);
        if (!frame || !decodeMotors(*frame)) {
            m_notes(name + "no answer to the motors request\n");
            return false;
        }
    }
    return true;
}

int ExtendedRun::run()
{
    if (m_adapter.discover() != AdapterDiscovery::Result::Extended) {
        if (!m_adapter.stopped())
            m_notes("psxpad-cli: " + seedAdapterLine(m_options.port));
        return 1;
    }
    if (!applySettings()) {
        stopMotors();
        restoreMode();
        return 1;
    }
    // As the plain run: one interval after the settling time, then every interval, each on its
    // slot however long the one before took.
    m_polled = true;
    const qint64 firstMs = m_adapter.nowMs() + m_options.intervalMs;
    for (qint64 n = 0; m_options.count == 0 || n < m_options.count; ++n) {
        m_adapter.waitUntil(firstMs + n * m_options.intervalMs);
        if (m_adapter.stopped() || m_printer.outputClosed())
            break;
        // A reopened port may lead to an adapter that started afresh: found again, it is given
        // the settings again; one that turns out to speak only the poll ends the run.
        const AdapterDiscovery::Result found = m_adapter.discovery().result();
        if (found == AdapterDiscovery::Result::SeedOnly) {
            m_notes("psxpad-cli: " + seedAdapterLine(m_options.port));
            m_tally.portLost = true;
            break;
        }
        if (m_settingsDue && found == AdapterDiscovery::Result::Extended) {
            m_settingsDue = false;
            if (!applySettings())
                break;
        }
        pollOnce();
    }
    if (!m_adapter.failure().isEmpty()) {
        m_notes("psxpad-cli: " + m_options.port.toLocal8Bit() + ": " + m_adapter.failure() + '\n');
        m_tally.portLost = true;
    }
    stopMotors();
    restoreMode();
    return exitCodeFor(m_tally);
}

void ExtendedRun::pollOnce()
{
    const qint64 limitMs = std::min<qint64>(kAnswerTimeLimitMs, m_options.intervalMs);
    const auto frame = m_adapter.ask(adapterRequest(AdapterCommand::FullPoll),
                                     AdapterCommand::FullPoll, int(limitMs));
    if (m_adapter.notSent()) {
        ++(m_adapter.stalled() ? m_tally.stalled : m_tally.notSent);
        return;
    }
    if (!m_adapter.failure().isEmpty())
        return;
    ++m_tally.sent;
    if (m_adapter.reopened()) {
        m_notes("psxpad-cli: " + m_options.port.toLocal8Bit() + " reopened; answers resume\n");
        m_settingsDue = true;
    }
    const auto poll = frame ? decodeFullPoll(*frame) : std::nullopt;
    if (!poll) {
        if (m_adapter.stopped())
            m_tally.awaited = 1;
        else
            ++m_tally.unanswered;
        return;
    }
    ++m_tally.answered;
    m_tally.answerUs.push_back((m_adapter.nowNs() - m_adapter.writtenAtNs()) / 1000);
    show(*poll, m_adapter.nowNs());
}

namespace
{
const char* damageName(const FullPoll& poll)
{
    if (poll.busResult & kBusNoAck)
        return "no ACK";
    if (poll.busResult & kBusBad5A)
        return "wrong 0x5A";
    return nullptr;
}
} // namespace

void ExtendedRun::show(const FullPoll& poll, qint64 atNs)
{
    AnswerExtras extras;
    extras.withPressures = m_options.pressure;
    extras.pressures = poll.pressures ? &*poll.pressures : nullptr;
    extras.damage = damageName(poll);
    if (extras.damage)
        ++m_tally.damaged;
    else if (m_options.pressure)
        notePressure(poll);
    m_printer.print(double(atNs) / 1e9, poll.seedAnswer, extras);
}

void ExtendedRun::notePressure(const FullPoll& poll)
{
    const auto id = static_cast<std::uint8_t>(poll.seedAnswer.psxid);
    if (poll.pressures || (poll.busResult & kBusNoPad) || id == 0xff) {
        // Back, or no pad to speak of: a pad without them is told again when it answers.
        if (poll.pressures)
            m_toldWithoutPressure.reset();
        return;
    }
    ++m_tally.withoutPressure;
    if (m_toldWithoutPressure == id)
        return;
    m_toldWithoutPressure = id;
    m_notes("psxpad-cli: " + noPressureLine(m_options.port, m_padInfo, id));
}

void ExtendedRun::stopMotors()
{
    if (!m_motorsSet || !m_adapter.failure().isEmpty())
        return;
    m_motorsSet = false;
    // Asked even after a stop request: the stop is the one request that must still go out.
    m_adapter.resume();
    m_adapter.ask(motorsRequest({}), AdapterCommand::Motors, kAnswerTimeLimitMs);
}

void ExtendedRun::restoreMode()
{
    if (!m_modeBefore || !m_adapter.failure().isEmpty())
        return;
    const auto [mode, pressure] = *m_modeBefore;
    m_modeBefore.reset();
    if (mode == PadMode::AnalogLocked && pressure)
        return;
    m_adapter.resume();
    m_adapter.ask(modeRequest(mode, pressure), AdapterCommand::Mode, kModeTimeLimitMs);
}
