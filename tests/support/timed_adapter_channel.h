// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_commands.h"
#include "adapter_frames.h"
#include "adapter_requests.h"
#include "byte_channel.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cstdint>

// psxpad's adapter on a line with a clock the test turns: requests are taken one after the
// other as the firmware takes them, each answer leaves a byte at a time at the line's rate, and
// the adapter can stall (a host that stops it, a busy USB converter) for given stretches, during
// which it reads and sends nothing. Every full poll's answer carries the number of full polls
// answered before it in its LX byte, so that a test can tell whose answer it is.
class TimedAdapterChannel : public ByteChannel
{
public:
    struct Stall {
        qint64 fromMs;
        qint64 forMs;
    };

    int version = 2;
    QList<Stall> stalls;
    // At 57600 baud, 8N1: 10 bits a byte.
    static constexpr double kByteMs = 10.0 * 1000.0 / 57600.0;
    // The pad's exchange and the firmware's own time, before a full poll's answer starts.
    double busMs = 1.0;

    qint64 nowMs = 0;
    QByteArray written;
    int fullPollsAnswered = 0;
    int hellosAnswered = 0;
    PadMode mode = PadMode::AnalogLocked;
    bool pressure = false;
    BusClock clock = BusClock::Khz125;
    MotorState motors;

    QByteArray readStr(qint64 count) override
    {
        QByteArray out;
        while (!m_out.isEmpty() && m_out.first().atMs <= double(nowMs) && out.size() < count)
            out.append(m_out.takeFirst().byte);
        return out;
    }
    qint64 write(const QByteArray& bytes) override
    {
        written.append(bytes);
        m_in.append(bytes);
        serve();
        return bytes.size();
    }
    void discardWaiting() override
    {
        while (!m_out.isEmpty() && m_out.first().atMs <= double(nowMs))
            m_out.removeFirst();
    }
    void muteUntilDiscard() override {}

    qint64 available() const
    {
        return std::count_if(m_out.begin(), m_out.end(),
                             [this](const Out& o) { return o.atMs <= double(nowMs); });
    }
    bool idle() const { return m_out.isEmpty() && m_in.isEmpty(); }

private:
    struct Out {
        double atMs;
        char byte;
    };

    // When the adapter may next act at or after t: a stall holds everything until its end.
    double awake(double t) const
    {
        for (const Stall& s : stalls)
            if (t >= double(s.fromMs) && t < double(s.fromMs + s.forMs))
                t = double(s.fromMs + s.forMs);
        return t;
    }

    void send(double startMs, const QByteArray& bytes)
    {
        double t = std::max(startMs, m_lineFreeMs);
        for (char b : bytes) {
            t = awake(t) + kByteMs;
            m_out.append({t, b});
        }
        m_lineFreeMs = t;
        m_freeMs = t;
    }

    static std::uint8_t arg(const QByteArray& r, int i) { return std::uint8_t(r.at(1 + i)); }

    // Takes every whole request written so far, each when the adapter is free for it.
    void serve()
    {
        while (!m_in.isEmpty()) {
            const auto command = std::uint8_t(m_in.at(0));
            const AdapterCommandRow* row = adapterCommandRow(command);
            // A version-1 adapter takes the sync byte for no command at all.
            int count = row && row->sinceVersion <= version ? row->arguments : -1;
            if (command == REQ_POLL)
                count = REQ_POLL_ARGUMENTS;
            if (count < 0) {
                m_in.remove(0, 1);
                continue;
            }
            if (m_in.size() < 1 + count)
                return;
            const QByteArray r = m_in.left(1 + count);
            m_in.remove(0, 1 + count);
            const double start = awake(std::max(double(nowMs), m_freeMs));
            answer(r, start);
        }
    }

    void answer(const QByteArray& r, double start)
    {
        switch (static_cast<AdapterCommand>(std::uint8_t(r.at(0)))) {
        case AdapterCommand::Hello:
            ++hellosAnswered;
            motors = {};
            send(start, frameBytes(AdapterCommand::Hello,
                                   signaturePayload(version, 0x3f, 0x0e, int(clock))));
            return;
        case AdapterCommand::FullPoll: {
            QByteArray pad = byteList({0x73, 0x5a, 0xff, 0xff, 0x80, 0x80});
            pad.append(char(fullPollsAnswered++ & 0xff));
            pad.append(char(0x80));
            send(start + busMs, fullPollFrame(0, pad));
            return;
        }
        case AdapterCommand::PadInfo:
        case AdapterCommand::Mode: {
            if (r.at(0) == char(AdapterCommand::Mode) && arg(r, 0) <= 2 && arg(r, 1) <= 1 &&
                !(arg(r, 0) == 0 && arg(r, 1) == 1)) {
                mode = PadMode(arg(r, 0));
                pressure = arg(r, 1) == 1;
            }
            const int id = mode == PadMode::Digital ? 0x41 : pressure ? 0x79 : 0x73;
            send(start + busMs, frameBytes(AdapterCommand(std::uint8_t(r.at(0))),
                                           byteList({id, 3, mode == PadMode::Digital ? 0 : 1,
                                                     int(mode), pressure ? 1 : 0})));
            return;
        }
        case AdapterCommand::Motors:
            if (arg(r, 0) <= 1)
                motors = {arg(r, 0) == 1, arg(r, 1)};
            send(start + busMs, frameBytes(AdapterCommand::Motors,
                                           byteList({motors.small ? 1 : 0, motors.large})));
            return;
        case AdapterCommand::BusClock:
            if (arg(r, 0) >= 1 && arg(r, 0) <= 3)
                clock = BusClock(arg(r, 0));
            send(start, frameBytes(AdapterCommand::BusClock, byteList({int(clock), 0x0e})));
            return;
        case AdapterCommand::Counters:
        case AdapterCommand::CountersReset:
            send(start, frameBytes(AdapterCommand(std::uint8_t(r.at(0))), QByteArray(24, '\0')));
            return;
        case AdapterCommand::Sync:
            send(start, frameBytes(AdapterCommand::Sync, r.mid(1, 1)));
            return;
        case AdapterCommand::Capture: // not among its capabilities
            return;
        }
        // The poll 0x31.
        send(start + busMs, byteList({0x73, 0x5a, 0xff, 0xff, 0x80, 0x80, 0x80, 0x80}));
    }

    QByteArray m_in;
    QList<Out> m_out;
    double m_freeMs = 0;
    double m_lineFreeMs = 0;
};
