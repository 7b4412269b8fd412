// SPDX-License-Identifier: MIT
#include "adapter_run.h"

#include "adapter_answers.h"
#include "adapter_requests.h"
#include "adapter_text.h"
#include "ecomport.h"
#include "open_errors.h"
#include "pad_fields.h"
#include "serial_link.h"

#include <algorithm>

namespace
{

const char* damageName(PollDamage damage)
{
    switch (damage) {
    case PollDamage::None:
        break;
    case PollDamage::NoAck:
        return "no ACK";
    case PollDamage::Bad5A:
        return "wrong 0x5A";
    case PollDamage::Short:
        return "short";
    }
    return nullptr;
}

// The adapter's answers to the requests that put it back take at most the mode's time limit;
// after that the port closes all the same.
constexpr int kLeaveWaitMs = kModeTimeLimitMs;

} // namespace

AdapterRun::AdapterRun(SerialLink& link, const CliOptions& options, AnswerPrinter& printer,
                       Notes notes, std::unique_ptr<AdapterReport> report, QObject* parent)
    : QObject(parent), m_link(link), m_options(options), m_printer(printer),
      m_notes(std::move(notes)), m_report(std::move(report)), m_channel(link, m_clock),
      m_session(m_seed)
{
    m_session.setNsClock([this] { return m_clock.nsecsElapsed(); });
    m_pollTimer.setTimerType(Qt::PreciseTimer);
    m_pollTimer.setInterval(m_options.intervalMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &AdapterRun::tick);
    m_discoveryTimer.setSingleShot(true);
    m_discoveryTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_discoveryTimer, &QTimer::timeout, this, &AdapterRun::discoveryStep);
    m_limitTimer.setSingleShot(true);
    m_limitTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_limitTimer, &QTimer::timeout, this, &AdapterRun::limitReached);
    m_leaveTimer.setSingleShot(true);
    connect(&m_leaveTimer, &QTimer::timeout, this, &AdapterRun::closeNow);
    connect(&m_link, &SerialLink::rxChar, this, &AdapterRun::bytesWaiting);
    connect(&m_link, &SerialLink::deviceLost, this, &AdapterRun::deviceLost);
}

AdapterRun::~AdapterRun() = default;

bool AdapterRun::needsAdapter() const
{
    return m_report || m_options.extendedRun();
}

void AdapterRun::start()
{
    m_clock.start();
    if (!needsAdapter()) {
        // The plain run is the window's: 0x31 every interval after the settling time, nothing
        // else, whatever adapter answers.
        QTimer::singleShot(kSettleMs, this, [this] {
            if (!m_finishing) {
                m_polled = true;
                m_pollTimer.start();
            }
        });
        return;
    }
    // The run's mode is asked for only with --pressure; otherwise the pad stays as it is.
    if (m_options.pressure)
        m_session.requestMode(PadMode::AnalogLocked, true);
    else
        m_session.keepAdapterMode();
    if (m_options.slot)
        m_session.setPolledSlot(m_options.slot - CliOptions::kSlotMin);
    m_session.setPollAllSlots(m_options.allSlots);
    m_session.opened(nowMs());
    scheduleDiscovery();
}

void AdapterRun::scheduleDiscovery()
{
    const std::optional<qint64> next = m_session.discovery().nextEventMs();
    if (!next)
        return;
    m_discoveryTimer.start(int(std::clamp<qint64>(*next - nowMs(), 0, 1000)));
}

// No poll goes out before the adapter is known: a hello whenever one is due, the line being
// free, until discovery has its verdict.
void AdapterRun::discoveryStep()
{
    if (m_finishing || m_session.extended())
        return;
    try {
        m_session.settled(m_channel, nowMs());
    } catch (const EComPort& e) {
        m_notes("psxpad-cli: " + port().toLocal8Bit() + ": " + e.what() + '\n');
        m_tally.portLost = true;
        finish(1);
        return;
    }
    m_session.advance(nowMs(), *this);
    if (!verdictTaken())
        scheduleDiscovery();
}

// Discovery has its verdict: acted on once (the adapter found goes on through adapterFound();
// one without what the run needs ends it). False while the verdict is still open.
bool AdapterRun::verdictTaken()
{
    const AdapterDiscovery::Result result = m_session.discovery().result();
    if (result == AdapterDiscovery::Result::Unknown)
        return false;
    if (m_verdictTaken || m_session.extended())
        return true;
    m_verdictTaken = true;
    m_discoveryTimer.stop();
    if (result == AdapterDiscovery::Result::Extended) {
        // psxpad's adapter, but one built without the full poll the session needs.
        m_notes("psxpad-cli: " + port().toLocal8Bit() + ": the adapter has no full poll\n");
        finish(1);
    } else if (m_report) {
        m_report->seedOnly(*this);
    } else {
        m_notes("psxpad-cli: " + seedAdapterLine(port()));
        if (m_polled)
            m_tally.portLost = true; // found again after a reopen, as another adapter
        finish(1);
    }
    return true;
}

void AdapterRun::adapterFound(const AdapterSignature& signature)
{
    m_discoveryTimer.stop();
    if (m_report) {
        m_report->found(*this, signature);
        return;
    }
    const QByteArray name = "psxpad-cli: " + port().toLocal8Bit() + ": ";
    if (m_options.pressure && !(signature.capabilities & kCanMode)) {
        m_notes(name + "the adapter cannot set the pad's mode\n");
        finish(1);
        return;
    }
    if (m_options.motors && !(signature.capabilities & kCanMotors)) {
        m_notes(name + "the adapter has no motors command\n");
        finish(1);
        return;
    }
    if ((m_options.slot || m_options.allSlots) && !m_session.reachesSlots()) {
        m_notes(name + "the adapter cannot reach a multitap's slots (its firmware speaks " +
                "protocol " + QByteArray::number(signature.version) + ", slots need " +
                QByteArray::number(kSlotsProtocolVersion) + "): flash psxpad's firmware again\n");
        finish(1);
        return;
    }
    if (m_options.motors)
        m_session.requestMotors(*m_options.motors);
    // The session writes the settings at once; the polls follow once they are answered.
    m_settingsDue = true;
}

// The session says an answer is missing only when asked after its time limit: asked then,
// whether or not anything arrives.
void AdapterRun::scheduleLimit()
{
    const std::optional<qint64> next = m_session.nextDeadlineMs();
    if (!next || !m_session.extended()) {
        m_limitTimer.stop();
        return;
    }
    m_limitTimer.start(int(std::clamp<qint64>(*next - nowMs() + 1, 0, 1000)));
}

void AdapterRun::limitReached()
{
    if (m_closed)
        return;
    m_session.advance(nowMs(), *this);
    scheduleLimit();
    settle();
}

void AdapterRun::startPolls()
{
    m_settingsDue = false;
    if (m_finishing || m_pollTimer.isActive())
        return;
    m_polled = true;
    m_lastWriteMs = nowMs();
    m_pollTimer.start();
}

void AdapterRun::tick()
{
    if (m_seedWaiting) {
        ++m_tally.unanswered;
        m_seedWaiting = false;
    }
    if (m_options.count > 0 && m_pollsDue >= m_options.count) {
        if (!m_fullPollOut)
            finish(exitCode());
        return;
    }
    ++m_pollsDue;
    if (needsAdapter())
        extendedPoll();
    else
        plainPoll();
}

void AdapterRun::plainPoll()
{
    const bool wasLost = m_link.lost();
    m_channel.written = 0;
    try {
        m_session.poll(m_channel, nowMs());
    } catch (const EComPort& e) {
        m_notes("psxpad-cli: " + port().toLocal8Bit() + ": " + e.what() + '\n');
        m_tally.portLost = true;
        finish(1);
        return;
    }
    if (m_channel.written <= 0) {
        ++(m_link.writeStalled() ? m_tally.stalled : m_tally.notSent);
        return;
    }
    ++m_tally.sent;
    m_seedWaiting = true;
    if (wasLost && !m_link.lost())
        m_notes("psxpad-cli: " + port().toLocal8Bit() + " reopened; answers resume\n");
}

void AdapterRun::extendedPoll()
{
    if (m_link.lost()) {
        // Probed, not polled: an adapter back under the name is a new start, to be found
        // before anything is asked of it.
        try {
            m_link.write({});
        } catch (const EComPort&) {
        }
        ++m_tally.notSent;
        if (!m_link.lost())
            reopened();
        return;
    }
    if (!m_session.extended()) {
        ++m_tally.notSent; // found again after a reopen: not yet
        return;
    }
    m_sinceWriteMs = nowMs() - m_lastWriteMs;
    AdapterSession::PollOutcome outcome = AdapterSession::PollOutcome::NotFound;
    try {
        outcome = m_session.poll(m_channel, nowMs(), *this);
    } catch (const EComPort& e) {
        m_notes("psxpad-cli: " + port().toLocal8Bit() + ": " + e.what() + '\n');
        m_tally.portLost = true;
        finish(1);
        return;
    }
    scheduleLimit();
    switch (outcome) {
    case AdapterSession::PollOutcome::Written:
        ++m_tally.sent;
        m_fullPollOut = true;
        m_lastWriteMs = nowMs();
        m_sinceWriteMs = 0;
        break;
    case AdapterSession::PollOutcome::Busy:
        ++m_tally.busy;
        break;
    case AdapterSession::PollOutcome::NotFound:
    case AdapterSession::PollOutcome::Seed:
        ++(m_link.writeStalled() ? m_tally.stalled : m_tally.notSent);
        break;
    }
}

AdapterSession::PollOutcome AdapterRun::pollForReport()
{
    AdapterSession::PollOutcome outcome = AdapterSession::PollOutcome::NotFound;
    try {
        outcome = m_session.poll(m_channel, nowMs(), *this);
    } catch (const EComPort&) {
    }
    scheduleLimit();
    return outcome;
}

// The session keeps the asked motors running; what made it send them again is said once.
void AdapterRun::motorsResent(const MotorState&)
{
    const QByteArray why = m_padCameBack ? QByteArray("the pad came back")
                                         : "nothing reached the adapter for " +
                                               QByteArray::number(m_sinceWriteMs) +
                                               " ms, its watchdog stopped the motors";
    m_padCameBack = false;
    m_notes("psxpad-cli: " + port().toLocal8Bit() + ": " + why + "; sent them again\n");
}

void AdapterRun::reopened()
{
    m_notes("psxpad-cli: " + port().toLocal8Bit() + " reopened; answers resume\n");
    m_fullPollOut = false;
    m_slotAnswers.clear();
    m_lastId.reset();
    m_verdictTaken = false;
    m_session.opened(nowMs());
    scheduleDiscovery();
}

void AdapterRun::deviceLost(const LineLoss& loss)
{
    if (m_closed)
        return;
    m_tally.portLost = true;
    m_notes(lossLine(port(), loss));
    m_session.closed();
    m_fullPollOut = false;
    m_slotAnswers.clear();
    if (m_finishing) {
        closeNow();
        return;
    }
    if (m_report) {
        m_report->interrupted(*this);
        finish(1);
    }
}

void AdapterRun::bytesWaiting(int count)
{
    if (m_closed)
        return;
    if (m_seedRaw) {
        m_seedRaw->append(m_link.readStr(count));
        return;
    }
    if (!needsAdapter()) {
        m_seed.receive(m_channel, count, *this);
        return;
    }
    m_session.receive(m_channel, count, *this, *this, nowMs());
    if (m_session.extended()) {
        scheduleLimit();
        settle();
        return;
    }
    if (m_finishing)
        return;
    if (!verdictTaken())
        scheduleDiscovery();
}

void AdapterRun::showAnswer(const ControllerState& state)
{
    // The session's full polls come here too; they are printed when their request is done.
    if (needsAdapter())
        return;
    const qint64 now = m_clock.nsecsElapsed();
    // An answer only follows a poll that went out, so one arriving while none is waiting is
    // printed but belongs to no poll of the tally.
    if (m_seedWaiting) {
        m_seedWaiting = false;
        ++m_tally.answered;
        m_tally.answerUs.push_back((now - m_channel.writtenAtNs) / 1000);
    }
    const bool taken = m_printer.print(double(now) / 1e9, state);
    // Ended from the event loop: the receive state is still at work on the link here.
    if (!taken || (m_options.count > 0 && m_pollsDue >= m_options.count))
        QMetaObject::invokeMethod(
            this, [this] { finish(exitCode()); }, Qt::QueuedConnection);
}

void AdapterRun::showPadInfo(const PadInfo& info)
{
    m_padInfo = info;
}

void AdapterRun::requestDone(const AdapterExchange& exchange)
{
    const auto command = static_cast<AdapterCommand>(exchange.command);
    if (m_report) {
        // What comes while the adapter is put back is no part of the report.
        if (!m_finishing)
            m_report->requestDone(*this, exchange);
        return;
    }
    if (command == AdapterCommand::FullPoll ||
        (command == AdapterCommand::SlotPoll && !m_options.allSlots)) {
        fullPollDone(exchange);
        return;
    }
    if (command == AdapterCommand::SlotPoll) {
        slotPollDone(exchange);
        return;
    }
    // The run's own settings must take before it polls; the session's others need not.
    const bool asked = (command == AdapterCommand::Mode && m_options.pressure) ||
                       (command == AdapterCommand::Motors && m_options.motors);
    if (asked && m_settingsDue && exchange.missing()) {
        m_notes("psxpad-cli: " + port().toLocal8Bit() + ": no answer to the " +
                (command == AdapterCommand::Mode ? "mode" : "motors") + " request\n");
        finish(1);
    }
}

void AdapterRun::settle()
{
    if (m_closed || m_session.underWay() > 0)
        return;
    if (m_finishing) {
        closeNow();
        return;
    }
    if (m_report) {
        if (m_session.extended())
            m_report->idle(*this);
        return;
    }
    if (m_settingsDue && m_session.waiting().isEmpty())
        startPolls();
}

void AdapterRun::fullPollDone(const AdapterExchange& exchange)
{
    m_fullPollOut = false;
    if (m_finishing && exchange.missing()) {
        m_tally.awaited = 1;
        return;
    }
    std::optional<FullPoll> poll;
    if (exchange.frame) {
        if (const auto slotPoll = decodeSlotPoll(*exchange.frame))
            poll = slotPoll->value;
        else
            poll = decodeFullPoll(*exchange.frame);
    }
    if (!poll) {
        ++m_tally.unanswered;
    } else {
        ++m_tally.answered;
        m_tally.answerUs.push_back(exchange.answerTimeNs() / 1000);
        const auto id = static_cast<std::uint8_t>(poll->padBytes.at(0));
        // A pad plugged in again starts with its motors off: the session sends them again.
        m_padCameBack = m_lastId == 0xff && id != 0xff;
        m_lastId = id;
        std::optional<PadReading> reading;
        const AnswerExtras extras = extrasFor(*poll, m_session.polledSlot(), reading);
        if (extras.damage)
            ++m_tally.damaged;
        else if (m_options.pressure)
            notePressure(*poll);
        if (!m_printer.print(double(exchange.answeredNs) / 1e9, poll->seedAnswer, extras)) {
            finish(exitCode());
            return;
        }
    }
    if (m_options.count > 0 && m_pollsDue >= m_options.count)
        finish(exitCode());
}

AnswerExtras AdapterRun::extrasFor(const FullPoll& poll, int slot,
                                   std::optional<PadReading>& reading)
{
    AnswerExtras extras;
    extras.withPressures = m_options.pressure;
    extras.pressures = poll.pressures ? &*poll.pressures : nullptr;
    extras.damage = damageName(poll.damage());
    // The session has the slot's ID of this poll and the type of its latest pad info: more of
    // the pad than its ID alone (a DualShock 2 in analog mode answers as a DualShock does), so
    // its fields are read as that kind, and the line names one kind whatever it shows.
    const PadKindRow& row = padKindRow(m_session.slotState(slot).kind());
    if (m_options.fields) {
        reading =
            row.kind == PadKind::None ? readPad(poll.padBytes) : readPadAs(row, poll.padBytes);
        extras.reading = &*reading;
    }
    extras.kind = row.key;
    if (m_options.slot || m_options.allSlots)
        extras.slot = char('A' + slot);
    return extras;
}

void AdapterRun::slotPollDone(const AdapterExchange& exchange)
{
    m_slotAnswers.push_back(exchange);
    if (int(m_slotAnswers.size()) < kSlotCount)
        return;
    const std::vector<std::optional<AdapterExchange>> answers = std::exchange(m_slotAnswers, {});
    m_fullPollOut = false;
    if (m_finishing && answers.front()->missing()) {
        m_tally.awaited = 1;
        return;
    }
    std::vector<AnswerPrinter::SlotAnswer> lines;
    std::vector<std::optional<FullPoll>> polls(answers.size());
    std::vector<std::optional<PadReading>> readings(answers.size());
    bool all = true;
    bool damaged = false;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const auto slotPoll = answers[i]->frame ? decodeSlotPoll(*answers[i]->frame) : std::nullopt;
        AnswerPrinter::SlotAnswer line;
        line.slot = char('A' + int(i));
        if (!slotPoll || slotPoll->slot != int(i)) {
            all = false;
            line.absent = "none";
        } else if ((slotPoll->value.busResult & kBusNoPad) ||
                   static_cast<std::uint8_t>(slotPoll->value.padBytes.at(0)) == 0xff) {
            line.absent = kEmptySlot;
        } else {
            polls[i] = slotPoll->value;
            line.state = polls[i]->seedAnswer;
            line.extras = extrasFor(*polls[i], int(i), readings[i]);
            damaged = damaged || line.extras.damage;
        }
        lines.push_back(line);
    }
    if (!all) {
        ++m_tally.unanswered;
    } else {
        ++m_tally.answered;
        m_tally.answerUs.push_back((answers.back()->answeredNs - answers.front()->writtenNs) /
                                   1000);
        if (damaged)
            ++m_tally.damaged;
    }
    const qint64 lastNs =
        answers.back()->missing() ? m_clock.nsecsElapsed() : answers.back()->answeredNs;
    const double seconds = double(lastNs) / 1e9;
    if (!m_printer.printSlots(seconds, lines)) {
        finish(exitCode());
        return;
    }
    if (m_options.count > 0 && m_pollsDue >= m_options.count)
        finish(exitCode());
}

void AdapterRun::notePressure(const FullPoll& poll)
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
    m_notes("psxpad-cli: " + noPressureLine(port(), m_padInfo, id));
}

void AdapterRun::askSeedPoll(std::function<void(const QByteArray&)> done)
{
    // As the poll does: what came before the request is no part of its answer (a board's boot
    // chatter), and of what comes after, the newest 8 bytes are the answer (an adapter that
    // echoes the request puts the echo first). The whole time limit is waited for, as the
    // answer carries no end mark: a byte that still comes is newer than those before it.
    try {
        m_link.discardWaiting();
        m_seedRaw = QByteArray();
        m_seedDone = std::move(done);
        m_link.write(QByteArray(1, kPollRequest));
    } catch (const EComPort&) {
        m_seedRaw.reset();
        finish(1);
        return;
    }
    QTimer::singleShot(kAnswerTimeLimitMs, this, [this] {
        if (!m_seedRaw)
            return;
        const QByteArray raw = *std::exchange(m_seedRaw, std::nullopt);
        m_seedDone(raw.size() >= kAnswerSize ? raw.right(kAnswerSize) : QByteArray());
    });
}

void AdapterRun::stop()
{
    if (!m_report) {
        finish(exitCode());
        return;
    }
    if (!m_finishing)
        m_report->interrupted(*this);
    finish(1); // a report cut short reports nothing whole
}

void AdapterRun::finish(int code)
{
    if (m_finishing)
        return;
    m_finishing = true;
    m_code = code;
    m_pollTimer.stop();
    m_discoveryTimer.stop();
    if (m_seedWaiting)
        m_tally.awaited = 1;
    m_seedWaiting = false;
    m_seedRaw.reset();
    if (m_fullPollOut && !m_report)
        m_tally.awaited = 1;
    // Back as found before the port closes: the motors stopped, the mode, pressure and bus
    // clock as discovery found them. Its answers are waited for, briefly.
    bool leaving = false;
    if (!m_link.lost()) {
        try {
            leaving = m_session.leave(m_channel, nowMs());
        } catch (const EComPort&) {
            leaving = false;
        }
    }
    if (!leaving) {
        closeNow();
        return;
    }
    scheduleLimit();
    m_leaveTimer.start(kLeaveWaitMs);
}

void AdapterRun::closeNow()
{
    if (m_closed)
        return;
    m_closed = true;
    m_leaveTimer.stop();
    m_limitTimer.stop();
    try {
        m_link.close();
    } catch (const EComPort&) {
        // The queues could not be discarded; the port is closed all the same.
    }
    m_seed.end();
    m_session.closed();
    emit finished();
}

int AdapterRun::exitCode() const
{
    // A report's code is its own; a run fails on its tally as well as on what ended it.
    if (m_report && m_code)
        return *m_code;
    return std::max(m_code.value_or(0), exitCodeFor(m_tally));
}
