// SPDX-License-Identifier: MIT
#pragma once

#include "ecomport.h"
#include "serial_backend.h"

#include <QByteArray>

#include <functional>
#include <utility>

// A device the test plays by hand under a SerialLink: bytes arrive, the device goes away, the
// port may be opened again, a write hangs, all when the test says so. It keeps count of what the
// link asked of it.
class FakeSerialBackend : public SerialBackend
{
public:
    void open(const QString& port, const LineSettings& settings) override
    {
        ++opens;
        openedPort = port;
        openedWith = settings;
        if (openRefusedWith != 0)
            throw EComPort(ComPortReason::Open, openRefusedWith);
        m_open = true;
    }
    void close() override
    {
        ++closes;
        during();
        m_open = false;
    }
    void drop() override
    {
        ++drops;
        m_open = false;
    }
    bool isOpen() const override { return m_open; }
    qint64 bytesWaiting() override { return waiting.size(); }
    QByteArray read(qint64 count) override
    {
        const QByteArray taken = waiting.left(count);
        waiting.remove(0, taken.size());
        during();
        return taken;
    }
    qint64 write(const QByteArray& bytes) override
    {
        if (goneOnWrite != 0) {
            const int code = goneOnWrite;
            goneOnWrite = 0;
            events()->lineLost(code);
            return 0;
        }
        written += bytes;
        during();
        return bytes.size();
    }
    bool writeInFlight() override { return stalled; }
    void discard(qint64 limit) override
    {
        discardLimit = limit;
        waiting.clear();
        during();
    }
    void setMuted(bool on) override { muted = on; }
    bool mayReopen(const QString&) override
    {
        ++reopenAsked;
        return reopenAllowed;
    }
    bool opensWithoutDevice() const override { return opensAway; }
    int errorCode(LinkFault fault) const override
    {
        return fault == LinkFault::Busy ? kBusyCode : kNotOpenCode;
    }

    // What the test makes happen.
    void arrive(const QByteArray& bytes)
    {
        waiting += bytes;
        events()->bytesArrived(Events::Arrival::InsideCall);
    }
    // As the line's own notifier meets them, which may also run inside a call (onCall).
    void arriveFromLoop(const QByteArray& bytes)
    {
        waiting += bytes;
        events()->bytesArrived(Events::Arrival::FromEventLoop);
    }
    void goAway(int code) { events()->lineLost(code); }

    static constexpr int kBusyCode = 7001;
    static constexpr int kNotOpenCode = 7002;

    // How the device behaves.
    int openRefusedWith = 0; // open throws with this number
    bool reopenAllowed = false;
    bool opensAway = false;
    int goneOnWrite = 0;  // the next write finds the device gone with this number
    bool stalled = false; // an earlier write is still under way
    // Run inside the link's next close, read, write or discard (once), after what it did.
    std::function<void()> onCall;

    // What the link did.
    int opens = 0;
    int closes = 0;
    int drops = 0;
    int reopenAsked = 0;
    QString openedPort;
    LineSettings openedWith{};
    QByteArray waiting;
    QByteArray written;
    qint64 discardLimit = -1;
    bool muted = false;

private:
    void during()
    {
        if (auto call = std::exchange(onCall, nullptr))
            call();
    }

    bool m_open = false;
};
