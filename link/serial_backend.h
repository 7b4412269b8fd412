// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// What the link asks of every device it opens, handed to the system's backend as values.
struct LineSettings {
    int baudRate;
    int queueSize;      // bytes, each way
    int writeMsPerByte; // a write may take this per byte...
    int writeExtraMs;   // ...plus this
};

// Conditions of the link itself that need a number of the system's own.
enum class LinkFault {
    Busy,    // the port cannot be changed while open
    NotOpen, // a write to a link that is not open
};

// One system's side of the serial line: the device and nothing more. The link above it keeps the
// state (open, lost, reopened), hands on the notifications and words the errors.
class SerialBackend
{
public:
    // How the backend tells the link of the line: from inside any of its own calls, or from the
    // event loop.
    class Events
    {
    public:
        // Where an arrival is met: the link may pass one met by the event loop on at once.
        enum class Arrival { InsideCall, FromEventLoop };
        // Bytes are waiting, or more have come.
        virtual void bytesArrived(Arrival where) = 0;
        // The device went away; code is the system's reason. The backend stays open until the
        // link closes it.
        virtual void lineLost(int code) = 0;

    protected:
        ~Events() = default;
    };

    virtual ~SerialBackend() = default;

    void setEvents(Events* events) { m_events = events; }

    // Opens with the settings, refusing a port that another process holds. Throws EComPort;
    // closed after a failure.
    virtual void open(const QString& port, const LineSettings& settings) = 0;
    // Discards both queues, then closes; throws EComPort when the queues could not be discarded,
    // closed all the same.
    virtual void close() = 0;
    // Closes a line whose device is gone, without asking it anything more.
    virtual void drop() = 0;
    virtual bool isOpen() const = 0;

    // What has arrived and can be read at once.
    virtual qint64 bytesWaiting() = 0;
    virtual QByteArray read(qint64 count) = 0;
    // Written, or taken to be written while the call returns at once; the count is what went
    // out, or was handed over. A device met gone is reported through lineLost().
    virtual qint64 write(const QByteArray& bytes) = 0;
    // An earlier write is still under way; one that has ended is taken in here.
    virtual bool writeInFlight() { return false; }
    // Asked before a write of nothing: a line that can tell a hang-up without writing tells it.
    virtual void probe() {}
    // Drops what has arrived, at most about limit bytes of a device that floods.
    virtual void discard(qint64 limit) = 0;
    // While muted the line need not be read at all.
    virtual void setMuted(bool muted) = 0;

    // Whether the port, lost, may be opened again now without risk of another device.
    virtual bool mayReopen(const QString& port) = 0;
    // A port may open while its device is still away, and fail at its first read: a loss before
    // the reopened line was first heard from is then the loss already reported.
    virtual bool opensWithoutDevice() const { return false; }
    virtual int errorCode(LinkFault fault) const = 0;

protected:
    Events* events() const { return m_events; }

private:
    Events* m_events = nullptr;
};

// The backend of the system the program is built for.
std::unique_ptr<SerialBackend> makeSystemSerialBackend();
