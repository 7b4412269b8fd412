// SPDX-License-Identifier: MIT
#include "serial_backend.h"

#include "ecomport.h"
#include "overlapped_keeper.h"

#include <QWinEventNotifier>

#include <windows.h>

#include <algorithm>
#include <string>

namespace
{

// A read of bytes the driver already holds completes at once on Windows, a moment later under
// wine; this bounds the wait when another program took them first.
constexpr DWORD kQueuedReadWaitMs = 100;
// How long closing waits for the reads and writes it aborted to end.
constexpr DWORD kAbortWaitMs = 1000;
// How long a write may hold the GUI thread; one that takes longer goes on by itself.
constexpr DWORD kWriteWaitMs = 5;

// COM10 and above open only through the device namespace; COM1 to COM9 open either way.
std::wstring devicePath(const QString& port)
{
    if (port.startsWith(QLatin1String("\\\\")))
        return port.toStdWString();
    return (QStringLiteral("\\\\.\\") + port).toStdWString();
}

// The driver's own state with the line settings over it.
void applyLineSettings(DCB& dcb, const LineSettings& settings)
{
    dcb.BaudRate = DWORD(settings.baudRate);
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
    dcb.XonLim = WORD(settings.queueSize / 4);
    dcb.XoffLim = WORD(settings.queueSize / 4);
}

// The line is watched by a read of one byte that waits, without a time-out, for the next byte
// to arrive; its completion event wakes the GUI thread through a QWinEventNotifier. The bytes the
// driver then holds are read at once into the backend's own read-ahead, which reads take from
// without ever waiting. A COM name stays with its device on Windows: when it opens again, the
// device is back.
class Win32SerialBackend : public SerialBackend
{
public:
    Win32SerialBackend();
    ~Win32SerialBackend() override;

    void open(const QString& port, const LineSettings& settings) override;
    void close() override;
    void drop() override { closeDevice(); }
    bool isOpen() const override { return m_handle != INVALID_HANDLE_VALUE; }
    qint64 bytesWaiting() override { return m_waiting.size(); }
    QByteArray read(qint64 count) override;
    qint64 write(const QByteArray& bytes) override;
    bool writeInFlight() override;
    void discard(qint64 limit) override;
    void setMuted(bool muted) override;
    bool mayReopen(const QString&) override { return true; }
    bool opensWithoutDevice() const override { return true; }
    int errorCode(LinkFault fault) const override
    {
        return fault == LinkFault::Busy ? ERROR_BUSY : ERROR_INVALID_HANDLE;
    }

private:
    void closeDevice();
    void settle(std::unique_ptr<Overlapped>& op, bool& running);
    void watch();
    DWORD startRead(DWORD size);
    bool finishRead(DWORD waitMs);
    void gather(bool watch);
    void notifyIfWaiting(Events::Arrival where);
    qint64 finishWrite();
    qint64 writeFailed(DWORD code);

    HANDLE m_handle = INVALID_HANDLE_VALUE;
    LineSettings m_settings{};
    std::unique_ptr<Overlapped> m_read = std::make_unique<Overlapped>();
    std::unique_ptr<Overlapped> m_write = std::make_unique<Overlapped>();
    // Aborted operations the system had not ended when their line closed.
    OverlappedKeeper m_abandoned;
    QWinEventNotifier m_readDone;
    bool m_reading = false;
    bool m_writing = false;
    // Read from the driver, not yet taken by a read.
    QByteArray m_waiting;
    bool m_muted = false;
    // A read came back empty, which a read without a time-out never does on Windows: under wine
    // that is a device that vanished, and the next write fails.
    bool m_atEnd = false;
};

Win32SerialBackend::Win32SerialBackend()
{
    watch();
    QObject::connect(&m_readDone, &QWinEventNotifier::activated, [this] {
        gather(true);
        notifyIfWaiting(Events::Arrival::FromEventLoop);
    });
}

Win32SerialBackend::~Win32SerialBackend()
{
    closeDevice();
    m_readDone.setEnabled(false);
}

void Win32SerialBackend::watch()
{
    m_readDone.setEnabled(false);
    m_readDone.setHandle(m_read->ov.hEvent);
    m_readDone.setEnabled(m_read->ov.hEvent != nullptr);
}

void Win32SerialBackend::open(const QString& port, const LineSettings& settings)
{
    m_settings = settings;
    m_abandoned.freeEnded();
    m_handle = CreateFileW(devicePath(port).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (m_handle == INVALID_HANDLE_VALUE)
        throw EComPort(ComPortReason::Open, int(GetLastError()));

    auto fail = [this](const char* reason, DWORD code) {
        CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
        throw EComPort(reason, int(code));
    };
    if (!m_read->ov.hEvent || !m_write->ov.hEvent)
        fail(ComPortReason::Open, ERROR_INVALID_HANDLE);
    const DWORD queue = DWORD(settings.queueSize);
    if (!SetupComm(m_handle, queue, queue))
        fail(ComPortReason::SetupComm, GetLastError());
    // Under wine a port whose device has vanished still opens; its state cannot be read.
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(m_handle, &dcb))
        fail(ComPortReason::SetCommState, GetLastError());
    applyLineSettings(dcb, settings);
    if (!SetCommState(m_handle, &dcb))
        fail(ComPortReason::SetCommState, GetLastError());
    // Reads wait for their first byte, so that a pending read tells when bytes arrive; a read of
    // the link never waits (it takes from the read-ahead). The driver ends a write at its
    // time-out with what went out by then.
    COMMTIMEOUTS timeouts{};
    timeouts.WriteTotalTimeoutMultiplier = DWORD(settings.writeMsPerByte);
    timeouts.WriteTotalTimeoutConstant = DWORD(settings.writeExtraMs);
    if (!SetCommTimeouts(m_handle, &timeouts))
        fail(ComPortReason::SetCommTimeouts, GetLastError());

    m_waiting.clear();
    m_muted = false;
    m_atEnd = false;
    if (const DWORD code = startRead(1))
        fail(ComPortReason::Read, code);
}

void Win32SerialBackend::close()
{
    // A line that read its end has no queues left to discard.
    DWORD code = 0;
    if (!m_atEnd &&
        !PurgeComm(m_handle, PURGE_RXABORT | PURGE_TXABORT | PURGE_RXCLEAR | PURGE_TXCLEAR))
        code = GetLastError();
    closeDevice();
    if (code)
        throw EComPort(ComPortReason::Purge, int(code));
}

void Win32SerialBackend::closeDevice()
{
    if (!isOpen())
        return;
    if (m_reading || m_writing)
        CancelIo(m_handle);
    settle(m_read, m_reading);
    settle(m_write, m_writing);
    CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
    ResetEvent(m_read->ov.hEvent);
    m_waiting.clear();
}

// Waits for an aborted operation to end. One that has not ended by then keeps its memory until
// it has, and the next operation is given memory of its own.
void Win32SerialBackend::settle(std::unique_ptr<Overlapped>& op, bool& running)
{
    if (!running)
        return;
    running = false;
    const bool isRead = &op == &m_read;
    if (m_abandoned.settle(op, kAbortWaitMs)) {
        if (isRead)
            watch();
        return;
    }
    DWORD ignored = 0;
    GetOverlappedResult(m_handle, &op->ov, &ignored, FALSE);
}

// 0, or the error that ended the read before it began.
DWORD Win32SerialBackend::startRead(DWORD size)
{
    m_reading = true;
    m_read->buffer.resize(qsizetype(size));
    if (ReadFile(m_handle, m_read->buffer.data(), size, nullptr, &m_read->ov))
        return 0;
    const DWORD code = GetLastError();
    if (code == ERROR_IO_PENDING)
        return 0;
    m_reading = false;
    return code;
}

// Takes a finished read into the read-ahead: false while it is still under way, when the device
// was lost, or when the line read its end.
bool Win32SerialBackend::finishRead(DWORD waitMs)
{
    if (waitMs > 0)
        WaitForSingleObject(m_read->ov.hEvent, waitMs);
    DWORD count = 0;
    const bool done = GetOverlappedResult(m_handle, &m_read->ov, &count, FALSE);
    const DWORD code = done ? 0 : GetLastError();
    if (!done && code == ERROR_IO_INCOMPLETE)
        return false;
    m_reading = false;
    // The notifier must not fire again for a read already taken.
    ResetEvent(m_read->ov.hEvent);
    if (!done) {
        events()->lineLost(int(code));
        return false;
    }
    m_waiting.append(m_read->buffer.constData(), qsizetype(count));
    m_atEnd = count == 0;
    return !m_atEnd;
}

// Takes in what has arrived: a finished read, then what the driver holds, while the read-ahead
// has room; then, when watch, leaves a read waiting for the next byte.
void Win32SerialBackend::gather(bool watch)
{
    while (isOpen() && !m_atEnd) {
        DWORD errors = 0;
        COMSTAT stat{};
        if (!ClearCommError(m_handle, &errors, &stat)) {
            events()->lineLost(int(GetLastError()));
            return;
        }
        if (m_reading) {
            // A waiting read while the driver holds bytes is about to take them: Windows
            // completes it before the bytes show, wine a moment after.
            if (!finishRead(stat.cbInQue > 0 ? kQueuedReadWaitMs : 0))
                return;
            continue;
        }
        const qint64 room = m_settings.queueSize - m_waiting.size();
        if (m_muted || room <= 0)
            return;
        const DWORD size = DWORD(std::min<qint64>(stat.cbInQue, room));
        if (size == 0 && !watch)
            return;
        if (const DWORD code = startRead(size == 0 ? 1 : size)) {
            events()->lineLost(int(code));
            return;
        }
        if (size == 0 || !finishRead(kQueuedReadWaitMs))
            return;
    }
}

// Every caller of gather() ends with this: bytes it took in are told of once, and where.
void Win32SerialBackend::notifyIfWaiting(Events::Arrival where)
{
    if (isOpen() && !m_waiting.isEmpty())
        events()->bytesArrived(where);
}

QByteArray Win32SerialBackend::read(qint64 count)
{
    const QByteArray taken = m_waiting.left(count);
    m_waiting.remove(0, taken.size());
    // A full read-ahead left the line unwatched; now there is room again.
    if (!m_reading && !m_muted) {
        gather(true);
        notifyIfWaiting(Events::Arrival::InsideCall);
    }
    return taken;
}

void Win32SerialBackend::setMuted(bool muted)
{
    m_muted = muted;
}

void Win32SerialBackend::discard(qint64 limit)
{
    // Read and dropped rather than purged, as on Linux: under wine the driver is a
    // pseudo-terminal, whose writer is never woken again after a flush of a full buffer.
    qint64 dropped = 0;
    do {
        dropped += m_waiting.size();
        m_waiting.clear();
        gather(false);
    } while (!m_waiting.isEmpty() && dropped < limit);
    m_waiting.clear();
    // A read still waiting for the next byte watches the line already; asking the driver again at
    // once would only find what the pass above found.
    if (!m_reading)
        gather(true);
    notifyIfWaiting(Events::Arrival::InsideCall);
}

qint64 Win32SerialBackend::write(const QByteArray& bytes)
{
    // The bytes stay with the write until the system is done with them.
    m_write->buffer = bytes;
    m_writing = true;
    if (!WriteFile(m_handle, m_write->buffer.constData(), DWORD(bytes.size()), nullptr,
                   &m_write->ov)) {
        const DWORD code = GetLastError();
        if (code != ERROR_IO_PENDING) {
            m_writing = false;
            return writeFailed(code);
        }
    }
    // A line that takes no bytes would hold the GUI thread up to the write's time-out; the
    // driver has them, and the next write learns how it went.
    if (WaitForSingleObject(m_write->ov.hEvent, kWriteWaitMs) != WAIT_OBJECT_0)
        return bytes.size();
    return finishWrite();
}

bool Win32SerialBackend::writeInFlight()
{
    if (!m_writing)
        return false;
    if (!m_write->ended())
        return true;
    finishWrite();
    return false;
}

qint64 Win32SerialBackend::finishWrite()
{
    m_writing = false;
    DWORD written = 0;
    if (!GetOverlappedResult(m_handle, &m_write->ov, &written, FALSE))
        return writeFailed(GetLastError());
    return qint64(written);
}

qint64 Win32SerialBackend::writeFailed(DWORD code)
{
    // A device that is gone answers nothing any more; wine's vanished pseudo-terminal answers
    // ERROR_NOT_READY instead.
    DWORD errors = 0;
    COMSTAT stat{};
    if (code == ERROR_NOT_READY || !ClearCommError(m_handle, &errors, &stat)) {
        events()->lineLost(int(code));
        return 0;
    }
    throw EComPort(ComPortReason::Write, int(code));
}

} // namespace

std::unique_ptr<SerialBackend> makeSystemSerialBackend()
{
    return std::make_unique<Win32SerialBackend>();
}
