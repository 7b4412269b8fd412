// SPDX-License-Identifier: MIT
#pragma once

#include "client_watcher.h"
#include "flood_schedule.h"
#include "pty_pair.h"
#include "sim_options.h"
#include "wake_timer.h"

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>

// A controller device on the controller side of a pseudo-terminal pair, served from the event
// loop: every poll byte 0x31 is answered with the current 8-byte report, other bytes are ignored.
// Or, flooding, it writes a stream of bytes and answers nothing.
class SimController : public QObject
{
    Q_OBJECT
public:
    explicit SimController(const SimOptions& options = {}, QObject* parent = nullptr);
    ~SimController() override;

    // Opens a new pair and starts serving it. Returns false and sets errorString() on failure.
    bool start();
    // Closes the pair without a hungUp() signal.
    void stop();
    bool isRunning() const;

    // The device side of the current pair, e.g. /dev/pts/7; empty when not running.
    QString devicePath() const;
    // The device side descriptor the pair keeps open itself; -1 when not running.
    int deviceFd() const;
    QString errorString() const { return m_error; }

    QByteArray report() const { return m_options.report; }
    // Answers from the next poll on carry this report. Returns false for anything but 8 bytes.
    bool setReport(const QByteArray& report);
    SimOptions options() const { return m_options; }
    // Takes effect for the next poll; an invalid report is replaced by the default one. A flood
    // at a set rate starts counting its bytes again from now.
    void setOptions(const SimOptions& options);

    // Polls received since the current pair was opened.
    int pollCount() const { return m_polls; }
    bool clientOpen() const { return m_watcher.isOpen(); }
    qint64 clientPid() const { return m_watcher.pid(); }

signals:
    // Before the poll is answered: a report set from here is the one this poll gets.
    void pollReceived(qint64 monotonicUs);
    // The bytes that complete an answer are about to be written, once per answer: no reader can
    // have the answer before this time.
    void answerWriting(qint64 monotonicUs);
    // The last byte of an answer has been written.
    void answerWritten(qint64 monotonicUs);
    // Flood bytes the pseudo-terminal took in one write.
    void floodWritten(qint64 bytes);
    // The hang-up poll count was reached: the pair closes right after, its device side still
    // this pair's while the signal is handled.
    void hangingUp();
    // The pair was closed after the hang-up poll count.
    void hungUp();
    // A new pair took over after a hang-up.
    void reopened(const QString& devicePath);
    void reopenFailed(const QString& error);
    void clientChanged(bool open);

private:
    struct Chunk {
        QByteArray bytes;
        int gapBeforeMs = 0;
        bool endsAnswer = false;
        bool writing = false; // answerWriting was told for it
    };

    bool openPair();
    void closePair();
    void onReadable();
    void onWritable();
    void onPoll();
    void queueAnswer();
    void pump();
    bool floodsAtFullSpeed() const;
    void restartFlood();
    void writeFlood(qint64 count);
    void onFloodDue();
    void onDrainTick();
    void hangUpNow();
    void onClientChanged(bool open);

    SimOptions m_options;
    std::unique_ptr<PtyPair> m_pair;
    std::unique_ptr<QSocketNotifier> m_readNotifier;
    std::unique_ptr<QSocketNotifier> m_writeNotifier;
    std::deque<Chunk> m_queue;
    qsizetype m_written = 0; // bytes of the front chunk already written
    QTimer m_gapTimer;
    bool m_gapElapsed = false;
    QTimer m_drainTimer;
    int m_drainTicks = 0;
    int m_drainQuiet = 0;
    QTimer m_reopenTimer;
    ClientWatcher m_watcher;
    int m_polls = 0;
    bool m_hangupPending = false;
    bool m_strayOnceSent = false; // once per run, not per pair: a new pair is the same device
    QByteArray m_floodPattern;
    qsizetype m_floodPeriod = 1;                  // the pattern's own length, where m_floodAt wraps
    qsizetype m_floodAt = 0;                      // always below m_floodPeriod
    std::optional<FloodSchedule> m_floodSchedule; // set while flooding at a set rate
    WakeTimer m_floodTimer;
    QString m_error;
};
