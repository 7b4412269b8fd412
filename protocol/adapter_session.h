// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_discovery.h"
#include "adapter_frame_reader.h"
#include "adapter_protocol.h"

#include <QByteArray>
#include <QList>

#include <optional>

class AdapterConsumer;
class AnswerConsumer;
class ByteChannel;
struct ReceiveState;

// The conversation with whichever adapter is on the line. Every adapter gets the poll 0x31 and
// its answers go through the receive state exactly as they always have; once discovery has found
// psxpad's own adapter, the full poll takes the place of 0x31 one for one, its answer fills the
// same boxes through its eight seed bytes, and the other requests go out right behind a poll.
// The caller owns the line and the clock and passes the time as monotonic milliseconds.
class AdapterSession
{
public:
    explicit AdapterSession(ReceiveState& seed) : m_seed(seed) {}

    // The port has just opened, or reopened by itself after a loss. Discovery starts again and
    // the adapter's settings are sent once it has answered.
    void opened(qint64 nowMs);
    // The port is closed or went away.
    void closed();
    // After the connect procedure's settling wait: a hello goes out before the first poll.
    void settled(ByteChannel& link, qint64 nowMs);

    // One tick of the poll timer.
    void poll(ByteChannel& link, qint64 nowMs);
    // count bytes are waiting: seed answers go to seedView, the extended answers to view.
    void receive(ByteChannel& link, qint64 count, AnswerConsumer& seedView, AdapterConsumer& view,
                 qint64 nowMs);

    // The settings the adapter applies to the pad; sent again after every discovery.
    void requestMode(PadMode mode, bool pressure);
    void requestMotors(MotorState motors);
    void requestCountersReset();
    // Both motors off, written at once rather than behind the next poll. False when the
    // adapter does not speak the extended commands, so nothing was written.
    bool stopMotors(ByteChannel& link);
    // The adapter has answered a motors request with both motors off since the latest stop.
    bool motorsStopConfirmed() const { return m_stopConfirmed; }

    // Full polls take the place of 0x31.
    bool extended() const { return m_extended; }
    const AdapterDiscovery& discovery() const { return m_discovery; }
    // The requests waiting for the next poll.
    const QList<QByteArray>& waiting() const { return m_waiting; }
    PadMode mode() const { return m_mode; }
    bool pressure() const { return m_pressure; }

    // Bus counters are asked for about this often, for a live view of the bus.
    static constexpr int kCountersEveryMs = 1000;

private:
    void receiveSeed(ByteChannel& link, const QByteArray& chunk, AnswerConsumer& seedView,
                     AdapterConsumer& view, qint64 nowMs);
    void receiveFrames(const QByteArray& chunk, AnswerConsumer& seedView, AdapterConsumer& view,
                       qint64 nowMs);
    void route(const AdapterFrame& frame, AnswerConsumer& seedView, AdapterConsumer& view,
               qint64 nowMs);
    void writeHelloIfDue(ByteChannel& link, bool lineFree, qint64 nowMs);
    void begin(const AdapterSignature& signature, AdapterConsumer& view, qint64 nowMs);
    void queue(const QByteArray& request);
    void writeWaiting(ByteChannel& link);

    ReceiveState& m_seed;
    AdapterDiscovery m_discovery;
    AdapterFrameReader m_frames;
    QList<QByteArray> m_waiting;
    std::optional<AdapterSignature> m_signature;
    bool m_extended = false;
    PadMode m_mode = PadMode::AnalogLocked;
    // The window is about pressure; a pad without it says so there.
    bool m_pressure = true;
    std::optional<std::uint8_t> m_lastId; // of the latest full poll
    qint64 m_countersAskedMs = 0;
    bool m_resetAsked = false;
    bool m_stopConfirmed = false;
    bool m_stopWritten = false;
};
