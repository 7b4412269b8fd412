// SPDX-License-Identifier: MIT
#include "poll_session.h"

#include "ecomport.h"
#include "open_errors.h"
#include "serial_link.h"

PollSession::PollSession(SerialLink& link, const CliOptions& options, AnswerPrinter& printer,
                         Notes notes, QObject* parent)
    : QObject(parent), m_link(link), m_options(options), m_printer(printer),
      m_notes(std::move(notes)), m_channel(link, m_clock)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(m_options.intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &PollSession::tick);
    connect(&m_link, &SerialLink::rxChar, this, [this](int count) {
        if (!m_finished)
            m_receive.receive(m_channel, count, *this);
    });
    connect(&m_link, &SerialLink::deviceLost, this, &PollSession::deviceLost);
}

void PollSession::start()
{
    m_clock.start();
    QTimer::singleShot(kSettleMs, this, [this] {
        if (!m_finished)
            m_timer.start();
    });
}

void PollSession::stop()
{
    finish();
}

void PollSession::tick()
{
    if (m_waiting) {
        ++m_tally.unanswered;
        m_waiting = false;
    }
    if (m_options.count > 0 && m_pollsDue >= m_options.count) {
        finish();
        return;
    }
    poll();
}

void PollSession::poll()
{
    ++m_pollsDue;
    const bool wasLost = m_link.lost();
    m_channel.written = 0;
    try {
        m_receive.sendPoll(m_channel);
    } catch (const EComPort& e) {
        m_notes("psxpad-cli: " + m_options.port.toLocal8Bit() + ": " + e.what() + '\n');
        m_tally.portLost = true;
        finish();
        return;
    }
    if (m_channel.written <= 0) {
        ++(m_link.writeStalled() ? m_tally.stalled : m_tally.notSent);
        return;
    }
    ++m_tally.sent;
    m_waiting = true;
    if (wasLost && !m_link.lost())
        m_notes("psxpad-cli: " + m_options.port.toLocal8Bit() + " reopened; answers resume\n");
}

void PollSession::deviceLost(const QString& reason, int code)
{
    if (m_finished)
        return;
    m_tally.portLost = true;
    m_notes(lossLine(m_options.port, reason, code));
}

void PollSession::showAnswer(const ControllerState& state)
{
    const qint64 now = m_clock.nsecsElapsed();
    // An answer only follows a poll that went out, so one arriving while none is waiting is
    // printed but belongs to no poll of the tally.
    if (m_waiting) {
        m_waiting = false;
        ++m_tally.answered;
        m_tally.answerUs.push_back((now - m_channel.writtenAtNs) / 1000);
    }
    const bool taken = m_printer.print(double(now) / 1e9, state);
    // Ended from the event loop: the receive state is still at work on the link here.
    if (!taken || (m_options.count > 0 && m_pollsDue >= m_options.count))
        QMetaObject::invokeMethod(this, &PollSession::finish, Qt::QueuedConnection);
}

void PollSession::answerDone() {}

void PollSession::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_timer.stop();
    if (m_waiting)
        m_tally.awaited = 1;
    m_waiting = false;
    try {
        m_link.close();
    } catch (const EComPort&) {
        // The queues could not be discarded; the port is closed all the same.
    }
    m_receive.end();
    emit finished();
}
