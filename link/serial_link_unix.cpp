// SPDX-License-Identifier: MIT
#include "serial_link.h"

#include "ecomport.h"
#include "name_identity.h"
#include "terminal_probe.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSerialPort>

#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace
{

constexpr qint64 kReadBufferSize = 1024;
constexpr qint64 kDiscardLimit = 16 * kReadBufferSize;
constexpr int kWriteTimeoutPerByteMs = 100;
constexpr int kWriteTimeoutExtraMs = 1000;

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

} // namespace

struct SerialLink::Private {
    explicit Private(SerialLink* owner) : q(owner) {}

    void openDevice();
    void loseDevice(int code);
    bool reopenIfMadeAnew();
    // Every byte or until the time-out; a hang-up loses the device and ends it early.
    qint64 writeLine(const QByteArray& bytes);

    SerialLink* q;
    QSerialPort serial;
    QString port = QStringLiteral("COM1");
    bool lost = false;
    bool rxPending = false;
    // Nothing that arrives is wanted until the next discard: no notification is passed on, and
    // the port reads no more than one byte ahead, so the line stops waking the program.
    bool muted = false;
    // Set while the link itself opens, sets up or closes the port: errors there are the
    // caller's, not a lost device.
    bool inCall = false;
    // errno as it was when QSerialPort reported its latest error, before anything else ran.
    int lastErrno = 0;
    // What the port name stood for when the device was last opened.
    NameIdentity openedAs;
};

SerialLink::SerialLink(QObject* parent) : QObject(parent), d(std::make_unique<Private>(this))
{
    connect(&d->serial, &QSerialPort::readyRead, this, [this] {
        // readyRead also fires inside waitForBytesWritten(); the owner's handler must only ever
        // run from the event loop, and one pending notification covers any number of arrivals.
        if (d->rxPending || d->muted)
            return;
        d->rxPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                d->rxPending = false;
                if (!connected() || d->muted)
                    return;
                const qint64 waiting = d->serial.bytesAvailable();
                if (waiting > 0)
                    emit rxChar(int(qMin<qint64>(waiting, INT_MAX)));
            },
            Qt::QueuedConnection);
    });

    connect(&d->serial, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        const int savedErrno = errno;
        if (e == QSerialPort::NoError)
            return;
        d->lastErrno = savedErrno;
        if (e != QSerialPort::ReadError && e != QSerialPort::ResourceError)
            return;
        if (d->inCall || !d->serial.isOpen() || d->lost)
            return;
        // QSerialPort repeats a read error for as long as the port stays open, so it is closed
        // right here. A hang-up reads as end of file with errno untouched; the line knows why.
        const int fd = int(d->serial.handle());
        const int code = hangUpError(fd);
        if (code == 0 && lineIsUp(fd)) {
            // Another program that opened the port too took the bytes the line had announced:
            // nothing was there to read, and the device is still there.
            d->serial.clearError();
            return;
        }
        d->loseDevice(code ? code : savedErrno);
    });
}

SerialLink::~SerialLink()
{
    if (d->serial.isOpen())
        d->serial.close();
}

QString SerialLink::port() const
{
    return d->port;
}

void SerialLink::setPort(const QString& name)
{
    if (d->serial.isOpen())
        throw EComPort("Port cannot be changed while open", EBUSY);
    d->port = name;
}

bool SerialLink::connected() const
{
    return d->serial.isOpen();
}

bool SerialLink::lost() const
{
    return d->lost;
}

void SerialLink::open()
{
    if (d->serial.isOpen())
        return;
    d->openDevice();
    d->lost = false;
}

void SerialLink::Private::openDevice()
{
    const QString path = devicePathForPort(port);
    if (const int err = probeTerminal(path))
        throw EComPort(ComPortReason::Open, err);

    serial.setPortName(path);
    lastErrno = 0;
    inCall = true;
    const bool opened = serial.open(QIODevice::ReadWrite);
    if (!opened) {
        inCall = false;
        const QSerialPort::SerialPortError why = serial.error();
        serial.clearError();
        // The device may have gone or changed between the probe and here.
        int err = probeTerminal(path);
        if (err == 0) {
            // We could open the terminal ourselves, so what refused is the lock file of another
            // program: the same condition the kernel reports as EBUSY for TIOCEXCL.
            err = why == QSerialPort::PermissionError ? EBUSY : lastErrno;
        }
        throw EComPort(ComPortReason::Open, err ? err : EIO);
    }

    auto fail = [this](const char* reason, int err) {
        inCall = false;
        serial.close();
        serial.clearError();
        throw EComPort(reason, err);
    };

    // Whatever the name pointed to when QSerialPort opened it must still be a terminal.
    const int fd = int(serial.handle());
    if (const int err = checkOpenedTerminal(fd))
        fail(ComPortReason::Open, err);
    // QSerialPort makes the terminal exclusive. A flag that outlives its holder (a program killed
    // with SIGKILL) locks everyone but root out until the device goes away, so the port is held
    // by its lock file and by every opener looking for other holders instead.
    if (::ioctl(fd, TIOCNXCL) != 0)
        fail(ComPortReason::Open, errno);
    openedAs = NameIdentity::of(QFile::encodeName(path));

    muted = false;
    serial.setReadBufferSize(kReadBufferSize);

    const bool lineSet =
        serial.setBaudRate(QSerialPort::Baud57600) && serial.setDataBits(QSerialPort::Data8) &&
        serial.setParity(QSerialPort::NoParity) && serial.setStopBits(QSerialPort::OneStop) &&
        serial.setFlowControl(QSerialPort::NoFlowControl);
    if (!lineSet)
        fail(ComPortReason::SetCommState, lastErrno ? lastErrno : EIO);

    // A line without modem control (a pseudo-terminal) refuses these; it has nothing to hold.
    serial.setDataTerminalReady(false);
    serial.setRequestToSend(false);
    serial.clearError();
    inCall = false;
}

void SerialLink::close()
{
    d->lost = false;
    if (!d->serial.isOpen())
        return;
    d->inCall = true;
    d->lastErrno = 0;
    // A line that hung up has no queues left to discard.
    const bool hungUp = hangUpError(int(d->serial.handle())) != 0;
    const bool cleared = hungUp || d->serial.clear(QSerialPort::AllDirections);
    const int err = d->lastErrno;
    d->serial.close();
    d->serial.clearError();
    d->inCall = false;
    if (!cleared)
        throw EComPort(ComPortReason::Purge, err ? err : EIO);
}

void SerialLink::Private::loseDevice(int code)
{
    serial.close();
    serial.clearError();
    lost = true;
    const QString message = QString::fromStdString(EComPort(ComPortReason::Read, code).what());
    SerialLink* link = q;
    QMetaObject::invokeMethod(
        link, [link, message] { emit link->deviceLost(message); }, Qt::QueuedConnection);
}

QByteArray SerialLink::readStr(qint64 count)
{
    if (count <= 0 || !d->serial.isOpen())
        return {};
    return d->serial.read(count);
}

void SerialLink::muteUntilDiscard()
{
    if (!d->serial.isOpen() || d->muted)
        return;
    d->muted = true;
    // QSerialPort stops watching the line while its read buffer is full.
    d->serial.setReadBufferSize(1);
}

void SerialLink::discardWaiting()
{
    if (!d->serial.isOpen())
        return;
    if (d->muted) {
        d->muted = false;
        d->serial.setReadBufferSize(kReadBufferSize);
    }
    d->serial.skip(d->serial.bytesAvailable());
    // Read and dropped rather than flushed: after a flush of its full buffer, a pseudo-terminal's
    // device is never told that there is room again. A flooding device could refill it as fast
    // as it is read, so a bounded amount is taken.
    const int fd = int(d->serial.handle());
    char buffer[kReadBufferSize];
    for (qint64 taken = 0; taken < kDiscardLimit;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        taken += n;
    }
}

bool SerialLink::Private::reopenIfMadeAnew()
{
    // Only a name made anew since the loss is taken up again by itself: one that stayed in
    // place may now lead to another program's terminal.
    const NameIdentity now = NameIdentity::of(QFile::encodeName(devicePathForPort(port)));
    if (!now.isCreatedAnewSince(openedAs))
        return false;
    try {
        openDevice();
    } catch (const EComPort&) {
        return false;
    }
    lost = false;
    return true;
}

qint64 SerialLink::write(const QByteArray& bytes)
{
    // A write that has bytes learns of a hang-up from the line's own answer (EIO); an empty one
    // has to ask.
    if (bytes.isEmpty() && d->serial.isOpen()) {
        if (const int err = hangUpError(int(d->serial.handle())))
            d->loseDevice(err);
    }
    if (d->lost && !d->reopenIfMadeAnew())
        return 0;
    if (!d->serial.isOpen())
        throw EComPort(ComPortReason::Write, EBADF);
    if (bytes.isEmpty())
        return 0;
    const qint64 written = d->writeLine(bytes);
    // An unplugged adapter may be met here first, before its read notification ran; when
    // nothing went out, the replugged one under a name made anew takes the bytes instead.
    if (written == 0 && d->lost && d->reopenIfMadeAnew())
        return d->writeLine(bytes);
    return written;
}

qint64 SerialLink::Private::writeLine(const QByteArray& bytes)
{
    // Written straight to the line rather than through QSerialPort's buffer: a tail that missed
    // the time-out must be dropped, and QSerialPort can only drop it together with what the
    // driver already holds (tcflush), which would lose bytes already counted as written.
    const int fd = int(serial.handle());
    QDeadlineTimer deadline(qint64(bytes.size()) * kWriteTimeoutPerByteMs + kWriteTimeoutExtraMs);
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
                loseDevice(hangUp);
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
