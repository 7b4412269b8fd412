// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_discovery.h"
#include "adapter_frame_reader.h"
#include "adapter_protocol.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <optional>

class QEventLoop;
class SerialLink;

// psxpad-cli's side of the extended commands on an open link: one request at a time, its
// answer awaited within its time limit while the event loop runs, so that a stop request or the
// device's loss is seen at once. Discovery is asked along with every request, so a reopen after
// a loss finds out again what answers there.
class AdapterConversation : public QObject
{
    Q_OBJECT
public:
    // clock: started when the port opened; every time here is on it.
    AdapterConversation(SerialLink& link, const QElapsedTimer& clock, QObject* parent = nullptr);

    // Call right after the port has opened, and after each reopen.
    void portOpened();

    // Waits for discovery's verdict, sending its hellos; nothing else goes out meanwhile.
    AdapterDiscovery::Result discover();
    const AdapterDiscovery& discovery() const { return m_discovery; }

    // Writes the request and waits for the frame of that command, at most limitMs after the
    // write. Frames of other commands that come in
    // meanwhile are dropped: late answers to earlier requests.
    std::optional<AdapterFrame> ask(const QByteArray& request, AdapterCommand answer, int limitMs);

    // For an adapter without frames: writes the request and waits for count bytes within
    // limitMs, giving what came.
    QByteArray askRaw(const QByteArray& request, int count, int limitMs);

    // Runs the event loop until the clock reaches ms, done() holds or the run is stopped,
    // sending a hello whenever discovery wants one (the line is free here).
    void waitUntil(qint64 ms, const std::function<bool()>& done = {});

    qint64 nowMs() const { return m_clock.elapsed(); }
    qint64 nowNs() const { return m_clock.nsecsElapsed(); }
    // When the latest request was written, on the clock, in ns.
    qint64 writtenAtNs() const { return m_writtenAtNs; }
    // The latest write wrote nothing: the port is gone and not back yet.
    bool notSent() const { return m_notSent; }

    // A stop request came, the line failed, or the device went away.
    void stop();
    // Takes requests again after a stop, for what must go out before the port closes.
    void resume() { m_stopped = false; }
    bool stopped() const { return m_stopped; }
    // The write failed outright (not a loss the link waits out): the message, else empty.
    QByteArray failure() const { return m_failure; }
    // The link reopened the port in the latest write.
    bool reopened() const { return m_reopened; }

signals:
    void deviceLost(const QString& message);

private:
    void take(int count);
    bool write(const QByteArray& bytes);
    void sendDueHello();
    // The event loop for at most ms, or until bytes come or the run is stopped.
    void runLoopFor(qint64 ms);

    SerialLink& m_link;
    const QElapsedTimer& m_clock;
    AdapterDiscovery m_discovery;
    AdapterFrameReader m_reader;
    QByteArray m_raw; // every byte since the latest raw request
    qint64 m_writtenAtNs = 0;
    bool m_notSent = false;
    bool m_stopped = false;
    bool m_reopened = false;
    QByteArray m_failure;
    QEventLoop* m_loop = nullptr;
};
