// SPDX-License-Identifier: MIT
#include "serial_link.h"

#include "ecomport.h"

#include <climits>

namespace
{

constexpr int kQueueSize = 1024;
// A flooding device could refill the line as fast as a discard reads it, so a discard takes at
// most this much.
constexpr qint64 kDiscardLimit = 16 * kQueueSize;
constexpr LineSettings kLine{57600, kQueueSize, 100, 1000};

} // namespace

SerialLink::SerialLink(QObject* parent) : SerialLink(makeSystemSerialBackend(), parent) {}

SerialLink::SerialLink(std::unique_ptr<SerialBackend> backend, QObject* parent)
    : QObject(parent), m_backend(std::move(backend))
{
    m_backend->setEvents(this);
}

SerialLink::~SerialLink()
{
    if (m_backend->isOpen())
        m_backend->drop();
}

QString SerialLink::port() const
{
    return m_port;
}

void SerialLink::setPort(const QString& name)
{
    if (m_backend->isOpen())
        throw EComPort("Port cannot be changed while open", m_backend->errorCode(LinkFault::Busy));
    m_port = name;
}

bool SerialLink::connected() const
{
    return m_backend->isOpen();
}

bool SerialLink::lost() const
{
    return m_lost;
}

void SerialLink::open()
{
    Busy busy(m_busy);
    if (m_backend->isOpen())
        return;
    m_muted = false;
    m_backend->open(m_port, kLine);
    m_lost = false;
    m_unconfirmed = false;
    tapEvent("opened");
}

void SerialLink::close()
{
    Busy busy(m_busy);
    m_stalled = false;
    m_lost = false;
    m_unconfirmed = false;
    if (!m_backend->isOpen())
        return;
    m_backend->close();
    tapEvent("closed");
}

bool SerialLink::reopen()
{
    if (!m_backend->mayReopen(m_port))
        return false;
    m_muted = false;
    try {
        m_backend->open(m_port, kLine);
    } catch (const EComPort&) {
        return false;
    }
    m_lost = false;
    m_unconfirmed = m_backend->opensWithoutDevice();
    tapEvent("reopened");
    return true;
}

void SerialLink::bytesArrived(Arrival where)
{
    m_unconfirmed = false;
    if (m_rxPending || m_muted)
        return;
    // The owner's handler must only ever run from the event loop, never inside another call of
    // the link nor straight from inside itself: an arrival met anywhere else waits for the loop,
    // and one pending notification covers any number of arrivals.
    if (where == Arrival::FromEventLoop && m_busy == 0) {
        tellWaiting();
        return;
    }
    m_rxPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_rxPending = false;
            tellWaiting();
        },
        Qt::QueuedConnection);
}

void SerialLink::tellWaiting()
{
    if (!m_backend->isOpen() || m_muted)
        return;
    const qint64 waiting = m_backend->bytesWaiting();
    if (waiting <= 0)
        return;
    Busy busy(m_busy);
    emit rxChar(int(qMin<qint64>(waiting, INT_MAX)));
}

void SerialLink::lineLost(int code)
{
    if (!m_backend->isOpen())
        return;
    m_backend->drop();
    m_lost = true;
    tapEvent("lost");
    if (m_unconfirmed)
        return;
    QMetaObject::invokeMethod(
        this, [this, code] { emit deviceLost(LineLoss{code}); }, Qt::QueuedConnection);
}

QByteArray SerialLink::readStr(qint64 count)
{
    Busy busy(m_busy);
    if (count <= 0 || !m_backend->isOpen())
        return {};
    const QByteArray bytes = m_backend->read(count);
    tapChunk(LineTap::Direction::Read, bytes);
    return bytes;
}

qint64 SerialLink::write(const QByteArray& bytes)
{
    Busy busy(m_busy);
    m_stalled = false;
    if (m_backend->isOpen()) {
        if (bytes.isEmpty())
            m_backend->probe();
        else if (m_backend->writeInFlight()) {
            m_stalled = true;
            return 0;
        }
    }
    if (m_lost && !reopen())
        return 0;
    if (!m_backend->isOpen())
        throw EComPort(ComPortReason::Write, m_backend->errorCode(LinkFault::NotOpen));
    if (bytes.isEmpty())
        return 0;
    qint64 written = m_backend->write(bytes);
    // An unplugged adapter may be met here first, before its read notification ran; when
    // nothing went out, the device back under the port takes the bytes instead.
    if (written == 0 && m_lost && reopen())
        written = m_backend->write(bytes);
    tapChunk(LineTap::Direction::Written, bytes.left(written));
    return written;
}

void SerialLink::tapChunk(LineTap::Direction direction, const QByteArray& bytes)
{
    if (m_tap && !bytes.isEmpty())
        m_tap->chunk(direction, bytes);
}

void SerialLink::tapEvent(const char* what)
{
    if (m_tap)
        m_tap->lineEvent(QByteArray(what) + ' ' + m_port.toUtf8());
}

void SerialLink::muteUntilDiscard()
{
    Busy busy(m_busy);
    if (!m_backend->isOpen() || m_muted)
        return;
    m_muted = true;
    m_backend->setMuted(true);
}

void SerialLink::discardWaiting()
{
    Busy busy(m_busy);
    if (!m_backend->isOpen())
        return;
    if (m_muted) {
        m_muted = false;
        m_backend->setMuted(false);
    }
    m_backend->discard(kDiscardLimit);
}
