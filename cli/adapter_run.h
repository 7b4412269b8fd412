// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_consumer.h"
#include "adapter_session.h"
#include "answer_consumer.h"
#include "answer_printer.h"
#include "cli_options.h"
#include "controller_state.h"
#include "line_loss.h"
#include "pad_fields.h"
#include "poll_tally.h"
#include "receive_state.h"
#include "timed_channel.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SerialLink;
class AdapterReport;

// As in the window: an adapter needs a moment after its port opens before it answers polls.
inline constexpr int kSettleMs = 200;

// psxpad-cli's one conversation with the adapter on an open link, from the event loop: nothing
// here waits. A plain run polls with 0x31 exactly as the window does and sends nothing else;
// a run that needs psxpad's own adapter (--pressure, --motors, --info, --sweep) first finds it,
// then goes through the AdapterSession, which matches every answer to its request. Whatever
// ends the run, the adapter is put back as it was found before the port closes.
class AdapterRun : public QObject, private AnswerConsumer, private AdapterConsumer
{
    Q_OBJECT
public:
    using Notes = std::function<void(const QByteArray&)>;

    // printer: where the polls' answers go. report: --info or --sweep instead of polls.
    AdapterRun(SerialLink& link, const CliOptions& options, AnswerPrinter& printer, Notes notes,
               std::unique_ptr<AdapterReport> report = {}, QObject* parent = nullptr);
    ~AdapterRun() override;

    // Call right after the port has opened: times count from here.
    void start();
    // Ends the run: the adapter is put back, then the link is closed and finished() follows.
    void stop();

    const PollTally& tally() const { return m_tally; }
    // Polls went out: the summary has something to say.
    bool polled() const { return m_polled; }
    int exitCode() const;

    // For a report: the session, the line, the notes and the clock.
    AdapterSession& session() { return m_session; }
    ByteChannel& channel() { return m_channel; }
    qint64 nowMs() const { return m_clock.elapsed(); }
    void note(const QByteArray& line) { m_notes(line); }
    const QString& port() const { return m_options.port; }
    // A full poll for a report, its answer to the report's requestDone().
    AdapterSession::PollOutcome pollForReport();
    // A report is done: code is the run's exit code.
    void finish(int code);
    // A seed-only adapter's poll for a report: the newest 8 bytes within the answer's time
    // limit, after what was waiting has been dropped.
    void askSeedPoll(std::function<void(const QByteArray&)> done);

signals:
    void finished();

private:
    bool needsAdapter() const;
    void tick();
    void plainPoll();
    void extendedPoll();
    void discoveryStep();
    void scheduleDiscovery();
    bool verdictTaken();
    void scheduleLimit();
    void limitReached();
    void startPolls();
    void reopened();
    void deviceLost(const LineLoss& loss);
    void bytesWaiting(int count);
    void closeNow();
    // After the session has taken what came or what ran out: acts on a line with nothing
    // under way (the session still holds a batch while it reports that batch's answers).
    void settle();

    void showAnswer(const ControllerState& state) override;
    void answerDone() override {}

    void adapterFound(const AdapterSignature& signature) override;
    void showPadInfo(const PadInfo& info) override;
    void showFullPoll(const FullPoll&) override {}
    void showMotors(const MotorState&) override {}
    void showCounters(const BusCounters&) override {}
    void adapterGone() override {}
    void requestDone(const AdapterExchange& exchange) override;
    void motorsResent(const MotorState& motors) override;

    void fullPollDone(const AdapterExchange& exchange);
    // A --slots poll's four answers, in the order they were written; printed with the fourth.
    void slotPollDone(const AdapterExchange& exchange);
    // The line's extras for one answer of a slot: kind, damage, pressures, fields.
    AnswerExtras extrasFor(const FullPoll& poll, int slot, std::optional<PadReading>& reading);
    void notePressure(const FullPoll& poll);

    SerialLink& m_link;
    const CliOptions& m_options;
    AnswerPrinter& m_printer;
    Notes m_notes;
    std::unique_ptr<AdapterReport> m_report;
    QElapsedTimer m_clock;
    TimedChannel m_channel;
    ReceiveState m_seed;
    AdapterSession m_session;
    QTimer m_pollTimer;
    QTimer m_discoveryTimer;
    QTimer m_limitTimer;
    QTimer m_leaveTimer;
    PollTally m_tally;
    qint64 m_pollsDue = 0;
    bool m_polled = false;
    bool m_seedWaiting = false;  // a 0x31 went out and its answer has not come
    bool m_fullPollOut = false;  // a full poll went out and is not settled
    bool m_settingsDue = false;  // found: the settings go before the polls
    bool m_verdictTaken = false; // discovery's, since the latest open
    bool m_finishing = false;
    bool m_closed = false;
    std::optional<int> m_code;  // set by a report
    qint64 m_lastWriteMs = 0;   // the latest full poll's write
    qint64 m_sinceWriteMs = 0;  // from it to the poll now under way
    bool m_padCameBack = false; // the latest full poll showed a pad where none was
    std::optional<PadInfo> m_padInfo;
    std::optional<std::uint8_t> m_lastId; // of the latest full poll
    std::optional<std::uint8_t> m_toldWithoutPressure;
    // A --slots poll's answers so far: nothing for one missing.
    std::vector<std::optional<AdapterExchange>> m_slotAnswers;
    // A report's seed poll: what came since it was written, and whom to tell.
    std::optional<QByteArray> m_seedRaw;
    std::function<void(const QByteArray&)> m_seedDone;
};

// What --info and --sweep do with the conversation instead of polls: told when the adapter was
// found (or found to answer only the poll), and of every request's end.
class AdapterReport
{
public:
    virtual ~AdapterReport() = default;
    // Discovery found psxpad's adapter, which has full polls; its settings as found are in
    // the session.
    virtual void found(AdapterRun& run, const AdapterSignature& signature) = 0;
    // Discovery found an adapter of the 8-byte poll alone.
    virtual void seedOnly(AdapterRun& run) = 0;
    virtual void requestDone(AdapterRun& run, const AdapterExchange& exchange) = 0;
    // Nothing is under way on the line any more: the place for the next request.
    virtual void idle(AdapterRun& run) = 0;
    // The run is ending before the report finished (a signal, the port lost).
    virtual void interrupted(AdapterRun&) {}
};
