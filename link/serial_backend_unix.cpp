// SPDX-License-Identifier: MIT
#include "serial_backend.h"

#include "ecomport.h"
#include "name_identity.h"
#include "terminal_probe.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QObject>
#include <QSerialPort>

#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace
{

// A hung-up terminal answers every ioctl with the reason (EIO), while its read() just returns 0
// and leaves errno alone, so the line itself is asked.
int hangUpError(int fd)
{
    termios tio{};
    if (fd >= 0 && ::tcgetattr(fd, &tio) != 0)
        return errno;
    return 0;
}

// Neither hung up nor in error: what failed was a read that found nothing.
bool lineIsUp(int fd)
{
    pollfd pfd{fd, POLLIN, 0};
    return ::poll(&pfd, 1, 0) >= 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

// A terminal through QSerialPort. Names are device paths or bare names under /dev; a name is
// taken up again after a loss only once it was made anew (a replugged adapter, a simulator
// announcing its port again), never one that stayed in place or a pseudo-terminal named directly.
class UnixSerialBackend : public SerialBackend
{
public:
    UnixSerialBackend();
    ~UnixSerialBackend() override;

    void open(const QString& port, const LineSettings& settings) override;
    void close() override;
    void drop() override;
    bool isOpen() const override { return m_serial.isOpen(); }
    qint64 bytesWaiting() override { return m_serial.bytesAvailable(); }
    QByteArray read(qint64 count) override { return m_serial.read(count); }
    qint64 write(const QByteArray& bytes) override;
    void probe() override;
    void discard(qint64 limit) override;
    void setMuted(bool muted) override;
    bool mayReopen(const QString& port) override;
    int errorCode(LinkFault fault) const override;

private:
    void failed(QSerialPort::SerialPortError e, int savedErrno);

    QSerialPort m_serial;
    LineSettings m_settings{};
    // Where a discard reads what it drops, a queue's worth at a time.
    QByteArray m_drain;
    // Set while the backend itself opens, sets up or closes the port: errors there are the
    // caller's, not a lost device.
    bool m_inCall = false;
    // errno as it was when QSerialPort reported its latest error, before anything else ran.
    int m_lastErrno = 0;
    // What the port name stood for when the device was last opened.
    NameIdentity m_openedAs;
};

UnixSerialBackend::UnixSerialBackend()
{
    // QSerialPort announces bytes from its read notifier; should one come inside a call of the
    // link all the same, the link still holds it back.
    QObject::connect(&m_serial, &QSerialPort::readyRead,
                     [this] { events()->bytesArrived(Events::Arrival::FromEventLoop); });
    QObject::connect(&m_serial, &QSerialPort::errorOccurred,
                     [this](QSerialPort::SerialPortError e) { failed(e, errno); });
}

UnixSerialBackend::~UnixSerialBackend()
{
    // QSerialPort's own close on destruction must not report into a link that is gone.
    QObject::disconnect(&m_serial, nullptr, nullptr, nullptr);
    if (m_serial.isOpen())
        m_serial.close();
}

void UnixSerialBackend::failed(QSerialPort::SerialPortError e, int savedErrno)
{
    if (e == QSerialPort::NoError)
        return;
    m_lastErrno = savedErrno;
    if (e != QSerialPort::ReadError && e != QSerialPort::ResourceError)
        return;
    if (m_inCall || !m_serial.isOpen())
        return;
    // QSerialPort repeats a read error for as long as the port stays open, so the link closes
    // it at once. A hang-up reads as end of file with errno untouched; the line knows why.
    const int fd = int(m_serial.handle());
    const int code = hangUpError(fd);
    if (code == 0 && lineIsUp(fd)) {
        // Another program that opened the port too took the bytes the line had announced:
        // nothing was there to read, and the device is still there.
        m_serial.clearError();
        return;
    }
    events()->lineLost(code ? code : savedErrno);
}

void UnixSerialBackend::open(const QString& port, const LineSettings& settings)
{
    m_settings = settings;
    const QString path = devicePathForPort(port);
    if (const int err = probeTerminal(path))
        throw EComPort(ComPortReason::Open, err);

    m_serial.setPortName(path);
    m_lastErrno = 0;
    m_inCall = true;
    const bool opened = m_serial.open(QIODevice::ReadWrite);
    if (!opened) {
        m_inCall = false;
        const QSerialPort::SerialPortError why = m_serial.error();
        m_serial.clearError();
        // The device may have gone or changed between the probe and here.
        int err = probeTerminal(path);
        if (err == 0) {
            // We could open the terminal ourselves, so what refused is the lock file of another
            // program: the same condition the kernel reports as EBUSY for TIOCEXCL.
            err = why == QSerialPort::PermissionError ? EBUSY : m_lastErrno;
        }
        throw EComPort(ComPortReason::Open, err ? err : EIO);
    }

    auto fail = [this](const char* reason, int err) {
        m_inCall = false;
        m_serial.close();
        m_serial.clearError();
        throw EComPort(reason, err);
    };

    // Whatever the name pointed to when QSerialPort opened it must still be a terminal.
    const int fd = int(m_serial.handle());
    if (const int err = checkOpenedTerminal(fd))
        fail(ComPortReason::Open, err);
    // QSerialPort makes the terminal exclusive. A flag that outlives its holder (a program killed
    // with SIGKILL) locks everyone but root out until the device goes away, so the port is held
    // by its lock file and by every opener looking for other holders instead.
    if (::ioctl(fd, TIOCNXCL) != 0)
        fail(ComPortReason::Open, errno);
    m_openedAs = NameIdentity::of(QFile::encodeName(path));

    m_serial.setReadBufferSize(settings.queueSize);
    m_drain.resize(settings.queueSize);

    const bool lineSet =
        m_serial.setBaudRate(settings.baudRate) && m_serial.setDataBits(QSerialPort::Data8) &&
        m_serial.setParity(QSerialPort::NoParity) && m_serial.setStopBits(QSerialPort::OneStop) &&
        m_serial.setFlowControl(QSerialPort::NoFlowControl);
    if (!lineSet)
        fail(ComPortReason::SetCommState, m_lastErrno ? m_lastErrno : EIO);

    // A line without modem control (a pseudo-terminal) refuses these; it has nothing to hold.
    m_serial.setDataTerminalReady(false);
    m_serial.setRequestToSend(false);
    m_serial.clearError();
    m_inCall = false;
}

void UnixSerialBackend::close()
{
    m_inCall = true;
    m_lastErrno = 0;
    // A line that hung up has no queues left to discard.
    const bool hungUp = hangUpError(int(m_serial.handle())) != 0;
    const bool cleared = hungUp || m_serial.clear(QSerialPort::AllDirections);
    const int err = m_lastErrno;
    m_serial.close();
    m_serial.clearError();
    m_inCall = false;
    if (!cleared)
        throw EComPort(ComPortReason::Purge, err ? err : EIO);
}

void UnixSerialBackend::drop()
{
    m_inCall = true;
    m_serial.close();
    m_serial.clearError();
    m_inCall = false;
}

void UnixSerialBackend::setMuted(bool muted)
{
    // QSerialPort stops watching the line while its read buffer is full.
    m_serial.setReadBufferSize(muted ? 1 : m_settings.queueSize);
}

void UnixSerialBackend::discard(qint64 limit)
{
    m_serial.skip(m_serial.bytesAvailable());
    // Read and dropped rather than flushed: after a flush of its full buffer, a pseudo-terminal's
    // device is never told that there is room again.
    const int fd = int(m_serial.handle());
    for (qint64 taken = 0; taken < limit;) {
        const ssize_t n = ::read(fd, m_drain.data(), size_t(m_drain.size()));
        if (n <= 0)
            break;
        taken += n;
    }
}

bool UnixSerialBackend::mayReopen(const QString& port)
{
    // One that stayed in place may now lead to another program's terminal.
    const NameIdentity now = NameIdentity::of(QFile::encodeName(devicePathForPort(port)));
    return now.isCreatedAnewSince(m_openedAs);
}

void UnixSerialBackend::probe()
{
    // A write that has bytes learns of a hang-up from the line's own answer (EIO); an empty one
    // has to ask.
    if (const int err = hangUpError(int(m_serial.handle())))
        events()->lineLost(err);
}

qint64 UnixSerialBackend::write(const QByteArray& bytes)
{
    // Written straight to the line rather than through QSerialPort's buffer: a tail that missed
    // the time-out must be dropped, and QSerialPort can only drop it together with what the
    // driver already holds (tcflush), which would lose bytes already counted as written.
    const int fd = int(m_serial.handle());
    QDeadlineTimer deadline(qint64(bytes.size()) * m_settings.writeMsPerByte +
                            m_settings.writeExtraMs);
    qint64 written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n > 0) {
            written += n;
            continue;
        }
        const int err = errno;
        if (n < 0 && err == EINTR)
            continue;
        if (n < 0 && err != EAGAIN) {
            if (const int hangUp = hangUpError(fd)) {
                events()->lineLost(hangUp);
                return written;
            }
            throw EComPort(ComPortReason::Write, err);
        }
        if (deadline.hasExpired())
            break;
        pollfd pfd{fd, POLLOUT, 0};
        const int ready = ::poll(&pfd, 1, int(qMax<qint64>(1, deadline.remainingTime())));
        if (ready < 0 && errno != EINTR)
            throw EComPort(ComPortReason::Write, errno);
    }
    return written;
}

int UnixSerialBackend::errorCode(LinkFault fault) const
{
    return fault == LinkFault::Busy ? EBUSY : EBADF;
}

} // namespace

std::unique_ptr<SerialBackend> makeSystemSerialBackend()
{
    return std::make_unique<UnixSerialBackend>();
}
