// SPDX-License-Identifier: MIT
#pragma once

#include "answer_consumer.h"
#include "answer_printer.h"
#include "cli_options.h"
#include "controller_state.h"
#include "poll_tally.h"
#include "receive_state.h"
#include "timed_channel.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

class SerialLink;

// As in the window: an adapter needs a moment after its port opens before it answers polls.
inline constexpr int kSettleMs = 200;

// The run of the command-line program on an open link: a poll every interval, each answer
// printed as it is recognised, the device's loss and return noted, until the count is reached
// or stop() is called.
class PollSession : public QObject, private AnswerConsumer
{
    Q_OBJECT
public:
    using Notes = std::function<void(const QByteArray&)>;

    // Runs as the options say; each answer goes to the printer, each note to notes.
    PollSession(SerialLink& link, const CliOptions& options, AnswerPrinter& printer, Notes notes,
                QObject* parent = nullptr);

    // Call right after the port has opened: the time of each answer counts from here, and the
    // first poll goes out after the settling time and one interval, as the window's does.
    void start();
    // Ends the run now; the link is closed.
    void stop();

    const PollTally& tally() const { return m_tally; }

signals:
    void finished();

private:
    void tick();
    void poll();
    void deviceLost(const QString& reason, int code);
    void showAnswer(const ControllerState& state) override;
    void answerDone() override;
    void finish();

    SerialLink& m_link;
    const CliOptions& m_options;
    AnswerPrinter& m_printer;
    Notes m_notes;
    QElapsedTimer m_clock;
    TimedChannel m_channel;
    ReceiveState m_receive;
    QTimer m_timer;
    PollTally m_tally;
    qint64 m_pollsDue = 0;  // polls made so far, sent or not
    bool m_waiting = false; // the latest poll was sent and is not answered yet
    bool m_finished = false;
};
