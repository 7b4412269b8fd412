// SPDX-License-Identifier: MIT
#pragma once

#include "byte_channel.h"
#include "line_loss.h"
#include "line_tap.h"
#include "serial_backend.h"

#include <QObject>
#include <QString>

#include <memory>

// The program's serial line to the controller adapter: 57600 8N1, no flow control, DTR and RTS
// held inactive, every byte value passed unchanged. All calls are made on the GUI thread. The
// device is reached through the system's backend: QSerialPort on Linux, the Win32 API on Windows.
class SerialLink : public QObject, public ByteChannel, private SerialBackend::Events
{
    Q_OBJECT
public:
    explicit SerialLink(QObject* parent = nullptr);
    // Over another backend: a test's double.
    explicit SerialLink(std::unique_ptr<SerialBackend> backend, QObject* parent = nullptr);
    ~SerialLink() override;

    // The name as the system lists it: "COM5" on Windows; a device path ("/dev/ttyUSB0") or a
    // bare name ("ttyUSB0") on Linux. Throws EComPort while open.
    QString port() const;
    void setPort(const QString& name);

    bool connected() const;
    // Opens the port with the fixed settings, refusing one that another process holds. Throws
    // EComPort; after a failure the link is closed.
    void open();
    // Nothing when closed; otherwise discards both queues and closes. Also ends the lost state.
    void close();

    // Closed by the link itself after the device went away. Writes reopen it when the device is
    // back: on Windows under the same COM name; on Linux once its name was created anew (a
    // replugged adapter, a simulator announcing its port again), never a name that stayed in
    // place or a pseudo-terminal named directly.
    bool lost() const;

    QByteArray readStr(qint64 count) override;
    // Never holds the caller for long: bytes that do not go out at once go on by themselves
    // (Windows), and while they are still under way the next write sends nothing.
    qint64 write(const QByteArray& bytes) override;
    // The latest write sent nothing because an earlier one is still under way: the line is
    // stalled.
    bool writeStalled() const { return m_stalled; }
    // Both what the link has read ahead and what the driver holds; nothing when closed.
    void discardWaiting() override;
    void muteUntilDiscard() override;

    // Every chunk read or written from now on, and every open, loss, reopen and close, is told
    // to tap (nullptr: none). The tap must outlive the link or be taken away first.
    void setTap(LineTap* tap) { m_tap = tap; }

signals:
    // Bytes are waiting (count >= 1). Always delivered from the event loop, never from inside
    // another call of the link; bytes met while the handler runs are told once it has returned to
    // a loop. Often sent straight from the line's own notifier: the handler must not delete the
    // link (deleteLater() it).
    void rxChar(int count);
    // The device went away (read error or hang-up); emitted once per loss, from the event loop,
    // with the system's error number.
    void deviceLost(const LineLoss& loss);

private:
    void bytesArrived(Arrival where) override;
    void lineLost(int code) override;
    bool reopen();
    void tellWaiting();
    void tapChunk(LineTap::Direction direction, const QByteArray& bytes);
    void tapEvent(const char* what);

    // Counts the calls of the link, and the owner's rxChar handler, under way.
    class Busy
    {
    public:
        explicit Busy(int& depth) : m_depth(depth) { ++m_depth; }
        ~Busy() { --m_depth; }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        int& m_depth;
    };

    std::unique_ptr<SerialBackend> m_backend;
    QString m_port = QStringLiteral("COM1");
    bool m_lost = false;
    // Reopened after a loss on a backend whose ports open without their device, and not heard
    // from since.
    bool m_unconfirmed = false;
    bool m_rxPending = false;
    int m_busy = 0;
    bool m_stalled = false;
    // Nothing that arrives is wanted until the next discard: no notification is passed on.
    bool m_muted = false;
    LineTap* m_tap = nullptr;
};
