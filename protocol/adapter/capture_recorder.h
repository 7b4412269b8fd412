// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_session.h"
#include "bus_capture.h"

#include <QList>
#include <QString>

#include <functional>

// The window's capture: kCaptureExchanges capture requests through the running session, each
// sent behind a poll once the one before it is done, then the files. A missing or damaged record
// ends it without files: a dump with a gap would show a bus that never was.
class CaptureRecorder
{
public:
    // ok, and when not, why (in the window's words).
    using Done = std::function<void(bool ok, const QString& why)>;

    // False, and nothing sent, when a capture is under way or the adapter has none.
    bool start(AdapterSession& session, const QString& vcdPath, Done done);
    bool running() const { return m_session != nullptr; }
    // Every request's end, as the session's view gets it.
    void requestDone(const AdapterExchange& exchange);
    // The port went away: the capture ends without files.
    void abandon();

private:
    void askNext();
    void finish(bool ok, const QString& why);

    AdapterSession* m_session = nullptr;
    QString m_path;
    Done m_done;
    quint32 m_asked = 0; // the id of the capture under way
    QList<BusCapture> m_exchanges;
};
