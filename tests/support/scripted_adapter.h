// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_commands.h"
#include "adapter_frames.h"
#include "adapter_requests.h"
#include "answer_text.h"
#include "pty_pair.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <unistd.h>

// An adapter on the controller side of a pseudo-terminal, served from the event loop. It answers
// the poll 0x31 always and, when `extended`, the extended commands with their frames, from a
// DualShock 2 whose settings, pressures and motors it keeps as psxpad's firmware would. It can
// be deaf and noisy for a while as a board in its boot loader is, hand out its answers a few
// bytes at a time, and be unplugged and plugged in again under a name that follows it.
class ScriptedAdapter
{
public:
    struct Request {
        qint64 atMs = 0; // since the adapter was made
        QByteArray bytes;
    };

    bool extended = true;
    // After the first byte heard on a new line: this long in the boot loader, ignoring
    // everything, and this noise on the line meanwhile.
    int deafForMs = 0;
    QByteArray bootNoise;
    // 0: each answer in one write; otherwise that many bytes at a time, 1 ms apart.
    int bytesPerWrite = 0;

    bool padPresent = true;

    // A worn pad: kBusNoAck lets go of the bus after its two button bytes (the rest reads 0xFF),

    // kBusBad5A answers 0xFF for its 0x5A.

    std::uint8_t busFault = 0;
    QByteArray buttons = byteList({0xff, 0xff});
    QByteArray sticks = byteList({0x80, 0x80, 0x80, 0x80});
    QByteArray pressures = QByteArray(12, '\0');
    PadMode mode = PadMode::AnalogLocked;
    bool pressure = false;
    MotorState motors;
    QList<MotorState> motorChanges;

    QList<Request> requests; // every whole request heard, polls included, in order
    QByteArray heard;        // every byte, as it came

    ScriptedAdapter()
    {
        m_clock.start();
        m_pump.setInterval(1);
        QObject::connect(&m_pump, &QTimer::timeout, [this] { pump(); });
    }
    ~ScriptedAdapter() { unplug(); }
    ScriptedAdapter(const ScriptedAdapter&) = delete;
    ScriptedAdapter& operator=(const ScriptedAdapter&) = delete;

    // Serves a new line whose device is reached as port (a link made here), or directly.
    bool start(const QString& port = {})
    {
        m_port = port;
        return plugIn();
    }
    QString devicePath() const { return m_port.isEmpty() ? m_pair.devicePath() : m_port; }

    // The adapter's line goes away, and the name with it.
    void unplug()
    {
        m_notifier.reset();
        m_pump.stop();
        m_out.clear();
        m_pair.close();
        if (!m_port.isEmpty())
            QFile::remove(m_port);
    }
    // Back, as a board is after a replug: reset, on a new line under the same name.
    bool plugIn()
    {
        if (!m_pair.open())
            return false;
        if (!m_port.isEmpty()) {
            QFile::remove(m_port);
            if (!QFile::link(m_pair.devicePath(), m_port))
                return false;
        }
        m_bootStartMs = -1;
        m_in.clear();
        mode = PadMode::AnalogLocked;
        pressure = false;
        setMotors({});
        m_notifier = std::make_unique<QSocketNotifier>(m_pair.masterFd(), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readLine(); });
        return true;
    }

    qint64 nowMs() const { return m_clock.elapsed(); }
    // The requests with this command byte (0x31 for the poll).
    QList<Request> requestsOf(char command) const
    {
        QList<Request> out;
        for (const Request& r : requests)
            if (r.bytes.at(0) == command)
                out.append(r);
        return out;
    }
    // The command bytes of every request, in order.
    QByteArray commands() const
    {
        QByteArray out;
        for (const Request& r : requests)
            out.append(r.bytes.at(0));
        return out;
    }

    QByteArray padBytes() const
    {
        if (!padPresent)
            return byteList({0xff, 0xff});
        if (mode == PadMode::Digital)
            return byteList({0x41, 0x5a}) + buttons;
        if (!pressure)
            return byteList({0x73, 0x5a}) + buttons + sticks;
        return byteList({0x79, 0x5a}) + buttons + sticks + pressures;
    }
    QByteArray padInfoPayload() const
    {
        const std::uint8_t id = static_cast<std::uint8_t>(padBytes().at(0));
        QByteArray p = byteList(
            {id, padPresent ? 0x03 : 0xff, padPresent ? (mode == PadMode::Digital ? 0 : 1) : 0xff});
        p.append(static_cast<char>(mode));
        p.append(static_cast<char>(pressure ? 1 : 0));
        return p;
    }

private:
    void readLine()
    {
        char buffer[256];
        ssize_t n = 0;
        while ((n = ::read(m_pair.masterFd(), buffer, sizeof buffer)) > 0) {
            const QByteArray got(buffer, n);
            heard.append(got);
            if (m_bootStartMs < 0 && deafForMs > 0) {
                m_bootStartMs = nowMs();
                send(bootNoise);
            }
            if (m_bootStartMs >= 0 && nowMs() - m_bootStartMs < deafForMs)
                continue;
            m_in.append(got);
            serve();
        }
        if (n == 0 || (n < 0 && errno == EIO))
            m_notifier->setEnabled(false);
    }

    void serve()
    {
        while (!m_in.isEmpty()) {
            const auto command = static_cast<std::uint8_t>(m_in.at(0));
            if (command == REQ_POLL) {
                requests.append({nowMs(), m_in.left(1)});
                m_in.remove(0, 1);
                send(
                    (padBytes() + QByteArray(ANSWER_POLL_SIZE, char(0xff))).left(ANSWER_POLL_SIZE));
                continue;
            }
            // Version 1, as its hello says: the sync byte is no command to it.
            const AdapterCommandRow* row = extended ? adapterCommandRow(command) : nullptr;
            const int arguments =
                row && row->sinceVersion <= kFirstAdapterProtocolVersion ? row->arguments : -1;
            if (arguments < 0) {
                m_in.remove(0, 1);
                continue;
            }
            if (m_in.size() < 1 + arguments)
                return;
            const QByteArray request = m_in.left(1 + arguments);
            m_in.remove(0, 1 + arguments);
            // As the firmware's watchdog does, seen when the next request comes.
            if (!requests.isEmpty() && nowMs() - requests.last().atMs > kMotorWatchdogMs)
                setMotors({});
            requests.append({nowMs(), request});
            answer(request);
        }
    }

    void answer(const QByteArray& request)
    {
        const auto command = static_cast<AdapterCommand>(request.at(0));
        const auto arg = [&request](int i) {
            return static_cast<std::uint8_t>(request.at(i));
        };
        switch (command) {
        case AdapterCommand::Hello:
            send(helloFrame());
            break;
        case AdapterCommand::FullPoll:
            // An exchange with no pad stops the motors.
            if (!padPresent)
                setMotors({});
            send(padPresent ? fullPollFrame(busFault, worn(padBytes()))
                            : fullPollFrame(kBusNoPad, padBytes()));
            break;
        case AdapterCommand::PadInfo:
            send(frameBytes(command, padInfoPayload()));
            break;
        case AdapterCommand::Mode:
            if (arg(1) <= 2 && arg(2) <= 1) {
                mode = static_cast<PadMode>(arg(1));
                pressure = arg(2) == 1;
            }
            send(frameBytes(command, padInfoPayload()));
            break;
        case AdapterCommand::Motors:
            setMotors({arg(1) != 0, arg(2)});
            send(frameBytes(command, byteList({motors.small ? 1 : 0, motors.large})));
            break;
        case AdapterCommand::BusClock:
            send(frameBytes(command, byteList({1, 0x0e})));
            break;
        case AdapterCommand::Counters:
        case AdapterCommand::CountersReset: {
            BusCounters counts;
            counts.exchanges = static_cast<std::uint32_t>(requests.size());
            send(frameBytes(command, countersPayload(counts)));
        } break;
        case AdapterCommand::Sync:
        case AdapterCommand::Capture: // a version-1 adapter has neither
            break;
        }
    }

    // The pad's bytes as a worn pad hands them over: with a wrong 0x5A only the ID and that
    // byte, the length still the ID's after a lost ACK.
    QByteArray worn(QByteArray bytes) const
    {
        if (busFault & kBusBad5A)
            return bytes.left(1) + QByteArray(1, char(0xff));
        if (busFault & kBusNoAck)
            bytes.replace(4, bytes.size() - 4, QByteArray(bytes.size() - 4, char(0xff)));
        return bytes;
    }

    void setMotors(MotorState m)
    {
        if (m == motors)
            return;
        motors = m;
        motorChanges.append(m);
    }

    void send(const QByteArray& bytes)
    {
        if (bytes.isEmpty())
            return;
        if (bytesPerWrite <= 0 && m_out.isEmpty()) {
            [[maybe_unused]] const auto n =
                ::write(m_pair.masterFd(), bytes.constData(), size_t(bytes.size()));
            return;
        }
        m_out.append(bytes);
        if (!m_pump.isActive())
            m_pump.start();
    }

    void pump()
    {
        // bytesPerWrite a millisecond, as a line does: a test that waits between its looks at
        // the windows (QTest::qWait sleeps between event loop turns) does not slow the line.
        const qint64 now = nowMs();
        const qint64 dueMs = m_pumpedAtMs < 0 ? 1 : std::max<qint64>(1, now - m_pumpedAtMs);
        m_pumpedAtMs = now;
        const qsizetype count = bytesPerWrite > 0 ? bytesPerWrite * dueMs : m_out.size();
        const QByteArray chunk = m_out.left(count);
        m_out.remove(0, chunk.size());
        [[maybe_unused]] const auto n =
            ::write(m_pair.masterFd(), chunk.constData(), size_t(chunk.size()));
        if (m_out.isEmpty()) {
            m_pump.stop();
            m_pumpedAtMs = -1;
        }
    }

    PtyPair m_pair;
    QString m_port;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_pump;
    QByteArray m_out;
    qint64 m_pumpedAtMs = -1;
    QByteArray m_in;
    QElapsedTimer m_clock;
    qint64 m_bootStartMs = -1;
};
