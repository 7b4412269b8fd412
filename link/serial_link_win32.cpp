// SPDX-License-Identifier: MIT
#include "serial_link.h"

#include "ecomport.h"

#include <QWinEventNotifier>

#include <windows.h>

#include <algorithm>
#include <string>

namespace
{

constexpr DWORD kQueueSize = 1024;
constexpr qint64 kReadAheadSize = kQueueSize;
constexpr qint64 kDiscardLimit = 16 * kReadAheadSize;
constexpr DWORD kWriteTimeoutPerByteMs = 100;
constexpr DWORD kWriteTimeoutExtraMs = 1000;
// A read of bytes the driver already holds completes at once on Windows, a moment later under
// wine; this bounds the wait when another program took them first.
constexpr DWORD kQueuedReadWaitMs = 100;
// How long closing waits for the read it aborted to finish.
constexpr DWORD kAbortWaitMs = 1000;

// COM10 and above open only through the device namespace; COM1 to COM9 open either way.
std::wstring devicePath(const QString& port)
{
    if (port.startsWith(QLatin1String("\\\\")))
        return port.toStdWString();
    return (QStringLiteral("\\\\.\\") + port).toStdWString();
}

// The driver's own state with the line settings over it.
void applyLineSettings(DCB& dcb)
{
    dcb.BaudRate = 57600;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fTXContinueOnXoff = TRUE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
    // Unused without XON/XOFF flow, but the driver refuses equal characters and limits past the
    // queue's size.
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    dcb.XonLim = kQueueSize / 4;
    dcb.XoffLim = kQueueSize / 4;
}

} // namespace

// The line is watched by a read of one byte that waits, without a time-out, for the next byte
// to arrive; its completion event wakes the GUI thread through a QWinEventNotifier. The bytes the
// driver then holds are read at once into the link's own read-ahead, which Read takes from
// without ever waiting.
struct SerialLink::Private {
    explicit Private(SerialLink* owner) : q(owner)
    {
        readOv.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        writeOv.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        readDone.setHandle(readOv.hEvent);
        readDone.setEnabled(readOv.hEvent != nullptr);
    }

    ~Private()
    {
        readDone.setEnabled(false);
        closeDevice();
        if (readOv.hEvent)
            CloseHandle(readOv.hEvent);
        if (writeOv.hEvent)
            CloseHandle(writeOv.hEvent);
    }

    bool isOpen() const { return handle != INVALID_HANDLE_VALUE; }
    void openDevice();
    void closeDevice();
    void loseDevice(DWORD code);
    bool reopen();
    DWORD startRead(DWORD size);
    bool finishRead(DWORD waitMs);
    void gather(bool watch);
    void postNotification();
    qint64 writeFailed(DWORD code);

    SerialLink* q;
    QString port = QStringLiteral("COM1");
    HANDLE handle = INVALID_HANDLE_VALUE;
    OVERLAPPED readOv{};
    OVERLAPPED writeOv{};
    QWinEventNotifier readDone;
    char readBuffer[kQueueSize];
    bool reading = false;
    // Read from the driver, not yet taken by Read.
    QByteArray waiting;
    bool lost = false;
    // Nothing that arrives is wanted until the next discard: the line is no longer read.
    bool muted = false;
    // A read came back empty, which a read without a time-out never does on Windows: under wine
    // that is a device that vanished, and the next write fails.
    bool atEnd = false;
    // Reopened after a loss and not heard from since. Under wine a port whose device is gone for
    // the moment may still open and fail its first read: that is the loss already reported.
    bool unconfirmed = false;
    bool rxPending = false;
};

void SerialLink::Private::openDevice()
{
    handle = CreateFileW(devicePath(port).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                         OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw EComPort(ComPortReason::Open, int(GetLastError()));

    auto fail = [this](const char* reason, DWORD code) {
        CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
        throw EComPort(reason, int(code));
    };
    if (!readOv.hEvent || !writeOv.hEvent)
        fail(ComPortReason::Open, ERROR_INVALID_HANDLE);
    if (!SetupComm(handle, kQueueSize, kQueueSize))
        fail(ComPortReason::SetupComm, GetLastError());
    // Under wine a port whose device has vanished still opens; its state cannot be read.
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(handle, &dcb))
        fail(ComPortReason::SetCommState, GetLastError());
    applyLineSettings(dcb);
    if (!SetCommState(handle, &dcb))
        fail(ComPortReason::SetCommState, GetLastError());
    // Reads wait for their first byte, so that a pending read tells when bytes arrive; Read itself
    // never waits (it takes from the read-ahead). A write may take 100 ms per byte plus 1 s.
    COMMTIMEOUTS timeouts{};
    timeouts.WriteTotalTimeoutMultiplier = kWriteTimeoutPerByteMs;
    timeouts.WriteTotalTimeoutConstant = kWriteTimeoutExtraMs;
    if (!SetCommTimeouts(handle, &timeouts))
        fail(ComPortReason::SetCommTimeouts, GetLastError());

    waiting.clear();
    muted = false;
    atEnd = false;
    if (const DWORD code = startRead(1))
        fail(ComPortReason::Read, code);
}

void SerialLink::Private::closeDevice()
{
    if (!isOpen())
        return;
    if (reading) {
        CancelIo(handle);
        if (WaitForSingleObject(readOv.hEvent, kAbortWaitMs) == WAIT_OBJECT_0) {
            DWORD ignored = 0;
            GetOverlappedResult(handle, &readOv, &ignored, FALSE);
        }
        reading = false;
    }
    CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
    ResetEvent(readOv.hEvent);
    waiting.clear();
}

void SerialLink::Private::loseDevice(DWORD code)
{
    closeDevice();
    lost = true;
    if (unconfirmed)
        return;
    const QString message = QString::fromStdString(EComPort(ComPortReason::Read, int(code)).what());
    SerialLink* link = q;
    QMetaObject::invokeMethod(
        link, [link, message] { emit link->deviceLost(message); }, Qt::QueuedConnection);
}

bool SerialLink::Private::reopen()
{
    // A COM name stays with its device on Windows: when it opens again, the device is back.
    try {
        openDevice();
    } catch (const EComPort&) {
        return false;
    }
    lost = false;
    unconfirmed = true;
    return true;
}

// 0, or the error that ended the read before it began.
DWORD SerialLink::Private::startRead(DWORD size)
{
    reading = true;
    if (ReadFile(handle, readBuffer, size, nullptr, &readOv))
        return 0;
    const DWORD code = GetLastError();
    if (code == ERROR_IO_PENDING)
        return 0;
    reading = false;
    return code;
}

// Takes a finished read into the read-ahead: false while it is still under way, when the device
// was lost, or when the line read its end.
bool SerialLink::Private::finishRead(DWORD waitMs)
{
    if (waitMs > 0)
        WaitForSingleObject(readOv.hEvent, waitMs);
    DWORD count = 0;
    const bool done = GetOverlappedResult(handle, &readOv, &count, FALSE);
    const DWORD code = done ? 0 : GetLastError();
    if (!done && code == ERROR_IO_INCOMPLETE)
        return false;
    reading = false;
    // The notifier must not fire again for a read already taken.
    ResetEvent(readOv.hEvent);
    if (!done) {
        loseDevice(code);
        return false;
    }
    waiting.append(readBuffer, qsizetype(count));
    atEnd = count == 0;
    unconfirmed = unconfirmed && atEnd;
    return !atEnd;
}

// Takes in what has arrived: a finished read, then what the driver holds, while the read-ahead
// has room; then, when watch, leaves a read waiting for the next byte.
void SerialLink::Private::gather(bool watch)
{
    while (isOpen() && !atEnd) {
        DWORD errors = 0;
        COMSTAT stat{};
        if (!ClearCommError(handle, &errors, &stat)) {
            loseDevice(GetLastError());
            return;
        }
        if (reading) {
            // A waiting read while the driver holds bytes is about to take them: Windows
            // completes it before the bytes show, wine a moment after.
            if (!finishRead(stat.cbInQue > 0 ? kQueuedReadWaitMs : 0))
                return;
            continue;
        }
        const qint64 room = kReadAheadSize - waiting.size();
        if (muted || room <= 0)
            return;
        const DWORD size = DWORD(std::min<qint64>(stat.cbInQue, room));
        if (size == 0 && !watch)
            return;
        if (const DWORD code = startRead(size == 0 ? 1 : size)) {
            loseDevice(code);
            return;
        }
        if (size == 0 || !finishRead(kQueuedReadWaitMs))
            return;
    }
}

void SerialLink::Private::postNotification()
{
    if (rxPending || muted || waiting.isEmpty())
        return;
    rxPending = true;
    SerialLink* link = q;
    QMetaObject::invokeMethod(
        link,
        [this, link] {
            rxPending = false;
            if (isOpen() && !muted && !waiting.isEmpty())
                emit link->rxChar(int(waiting.size()));
        },
        Qt::QueuedConnection);
}

qint64 SerialLink::Private::writeFailed(DWORD code)
{
    // A device that is gone answers nothing any more; wine's vanished pseudo-terminal answers
    // ERROR_NOT_READY instead.
    DWORD errors = 0;
    COMSTAT stat{};
    if (code == ERROR_NOT_READY || !ClearCommError(handle, &errors, &stat)) {
        loseDevice(code);
        return 0;
    }
    throw EComPort(ComPortReason::Write, int(code));
}

SerialLink::SerialLink(QObject* parent) : QObject(parent), d(std::make_unique<Private>(this))
{
    connect(&d->readDone, &QWinEventNotifier::activated, this, [this] {
        d->gather(true);
        d->postNotification();
    });
}

SerialLink::~SerialLink() = default;

QString SerialLink::port() const
{
    return d->port;
}

void SerialLink::setPort(const QString& name)
{
    if (d->isOpen())
        throw EComPort("Port cannot be changed while open", ERROR_BUSY);
    d->port = name;
}

bool SerialLink::connected() const
{
    return d->isOpen();
}

bool SerialLink::lost() const
{
    return d->lost;
}

void SerialLink::open()
{
    if (d->isOpen())
        return;
    d->openDevice();
    d->lost = false;
    d->unconfirmed = false;
}

void SerialLink::close()
{
    d->lost = false;
    d->unconfirmed = false;
    if (!d->isOpen())
        return;
    // A line that read its end has no queues left to discard.
    DWORD code = 0;
    if (!d->atEnd &&
        !PurgeComm(d->handle, PURGE_RXABORT | PURGE_TXABORT | PURGE_RXCLEAR | PURGE_TXCLEAR))
        code = GetLastError();
    d->closeDevice();
    if (code)
        throw EComPort(ComPortReason::Purge, int(code));
}

QByteArray SerialLink::readStr(qint64 count)
{
    if (count <= 0 || !d->isOpen())
        return {};
    const QByteArray taken = d->waiting.left(count);
    d->waiting.remove(0, taken.size());
    // A full read-ahead left the line unwatched; now there is room again.
    if (!d->reading && !d->muted) {
        d->gather(true);
        d->postNotification();
    }
    return taken;
}

void SerialLink::muteUntilDiscard()
{
    if (!d->isOpen())
        return;
    d->muted = true;
}

void SerialLink::discardWaiting()
{
    if (!d->isOpen())
        return;
    d->muted = false;
    // Read and dropped rather than purged, as on Linux: under wine the driver is a
    // pseudo-terminal, whose writer is never woken again after a flush of a full buffer. A
    // flooding device could refill it as fast as it is read, so a bounded amount is taken.
    qint64 dropped = 0;
    do {
        dropped += d->waiting.size();
        d->waiting.clear();
        d->gather(false);
    } while (!d->waiting.isEmpty() && dropped < kDiscardLimit);
    d->waiting.clear();
    d->gather(true);
    d->postNotification();
}

qint64 SerialLink::write(const QByteArray& bytes)
{
    if (d->lost && !d->reopen())
        return 0;
    if (!d->isOpen())
        throw EComPort(ComPortReason::Write, ERROR_INVALID_HANDLE);
    if (bytes.isEmpty())
        return 0;
    // The driver ends a write at its time-out with what went out by then.
    DWORD written = 0;
    if (!WriteFile(d->handle, bytes.constData(), DWORD(bytes.size()), nullptr, &d->writeOv)) {
        const DWORD code = GetLastError();
        if (code != ERROR_IO_PENDING)
            return d->writeFailed(code);
    }
    if (!GetOverlappedResult(d->handle, &d->writeOv, &written, TRUE))
        return d->writeFailed(GetLastError());
    return qint64(written);
}
