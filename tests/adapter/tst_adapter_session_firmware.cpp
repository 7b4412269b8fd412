// SPDX-License-Identifier: MIT
#include "adapter_answers.h"
#include "adapter_client.h"
#include "adapter_consumer.h"
#include "adapter_process.h"
#include "adapter_session.h"
#include "answer_consumer.h"
#include "byte_channel.h"
#include "capture_files.h"
#include "capture_recorder.h"
#include "controller_state.h"
#include "receive_state.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <optional>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// The host's conversation against the firmware itself, on simavr: the sync's tags, the answer
// times and the adapter left as found, as the window and psxpad-cli meet them.

using namespace adapter_client;

namespace
{

// The test's end of the simulated port as the protocol uses a line.
class DeviceChannel : public ByteChannel
{
public:
    explicit DeviceChannel(DeviceEnd& device) : m_device(device) {}
    QByteArray readStr(qint64 count) override
    {
        QByteArray chunk(count, '\0');
        const ssize_t n = ::read(m_device.fd(), chunk.data(), size_t(count));
        chunk.resize(n > 0 ? n : 0);
        return chunk;
    }
    qint64 write(const QByteArray& bytes) override
    {
        return ::write(m_device.fd(), bytes.constData(), size_t(bytes.size()));
    }
    void discardWaiting() override { ::tcflush(m_device.fd(), TCIFLUSH); }
    void muteUntilDiscard() override {}
    qint64 waiting() const
    {
        int n = 0;
        return ::ioctl(m_device.fd(), FIONREAD, &n) == 0 ? n : 0;
    }

private:
    DeviceEnd& m_device;
};

class NoSeedView : public AnswerConsumer
{
public:
    void showAnswer(const ControllerState&) override {}
    void answerDone() override {}
};

class Ledger : public AdapterConsumer
{
public:
    std::optional<AdapterSignature> found;
    QHash<quint32, int> ends;
    int answered = 0;
    int missing = 0;
    std::optional<PadInfo> info;
    std::function<void(const AdapterExchange&)> alsoDone;

    void adapterFound(const AdapterSignature& s) override { found = s; }
    void showPadInfo(const PadInfo& i) override { info = i; }
    void showFullPoll(const FullPoll&) override {}
    void showMotors(const MotorState&) override {}
    void showCounters(const BusCounters&) override {}
    void adapterGone() override {}
    void requestDone(const AdapterExchange& e) override
    {
        if (alsoDone)
            alsoDone(e);
        ++ends[e.id];
        if (e.command != std::uint8_t(AdapterCommand::FullPoll) &&
            e.command != std::uint8_t(AdapterCommand::SlotPoll))
            return;
        if (e.missing()) {
            ++missing;
            return;
        }
        ++answered;
    }
};

struct Host {
    AdapterProcess adapter;
    std::optional<DeviceChannel> line;
    ReceiveState seed;
    AdapterSession session{seed};
    NoSeedView seedView;
    Ledger ledger;
    QElapsedTimer clock;
    QList<quint32> pollIds;

    bool start(const QStringList& arguments = {})
    {
        if (!adapter.start(arguments))
            return false;
        line.emplace(adapter.device());
        clock.start();
        session.setNsClock([this] { return clock.nsecsElapsed(); });
        session.opened(0);
        return true;
    }

    void take()
    {
        pollfd p{adapter.device().fd(), POLLIN, 0};
        ::poll(&p, 1, 1);
        if (const qint64 n = line->waiting(); n > 0)
            session.receive(*line, n, seedView, ledger, clock.elapsed());
        session.advance(clock.elapsed(), ledger);
    }

    // The connect procedure's settling, then polls every intervalMs until untilMs; `during`
    // runs at every turn of the loop.
    template <typename Each> void run(int intervalMs, qint64 untilMs, Each during)
    {
        qint64 nextPoll = AdapterDiscovery::kSettleMs;
        bool settled = false;
        while (clock.elapsed() < untilMs) {
            const qint64 now = clock.elapsed();
            if (!settled && now >= AdapterDiscovery::kSettleMs) {
                session.settled(*line, now);
                settled = true;
            }
            if (settled && now >= nextPoll) {
                nextPoll = now + intervalMs;
                if (session.poll(*line, now, ledger) == AdapterSession::PollOutcome::Written)
                    pollIds.append(session.latestPollId());
            }
            during(now);
            take();
        }
    }
};

QByteArray request(std::uint8_t command, std::initializer_list<int> arguments = {})
{
    return QByteArray(1, char(command)) + bytes(arguments);
}

// No bound on the answer time here: the simulated board races through the time it lost to any
// stall of its process (stopped, or only not scheduled on a busy machine) to catch up with the
// wall clock, and its frames then come faster than the line's rate. The answer time against the
// frame's time on the line is held in tst_adapter_matching, over a clocked adapter.

} // namespace

class TestAdapterSessionFirmware : public QObject
{
    Q_OBJECT
private slots:
    void versionFourIsFoundAndEveryPollEndsOnce();
    void aStoppedAdapterCostsAnswersNeverShiftsThem();
    void leaveRestoresWhatDiscoveryFound();
    void leaveRestoresEverySlotItSet();
    void windowsCaptureRecordsBetweenThePolls();
    void aCaptureWithoutItsAnswerWritesNoFiles();
};

void TestAdapterSessionFirmware::versionFourIsFoundAndEveryPollEndsOnce()
{
    Host host;
    QVERIFY(host.start());
    host.run(20, 2500, [](qint64) {});
    QVERIFY(host.ledger.found);
    QCOMPARE(host.ledger.found->version, 4);
    QVERIFY(host.session.extended());
    QVERIFY2(host.ledger.answered > 0, "no full poll answered");
    for (qsizetype i = 0; i + 1 < host.pollIds.size(); ++i)
        QVERIFY(host.ledger.ends.value(host.pollIds.at(i)) <= 1);
}

void TestAdapterSessionFirmware::aStoppedAdapterCostsAnswersNeverShiftsThem()
{
    Host host;
    QVERIFY(host.start());
    const pid_t pid = pid_t(host.adapter.process().processId());
    std::optional<qint64> stoppedAt;
    bool resumed = false;
    host.run(10, 4000, [&](qint64 now) {
        if (!stoppedAt && host.session.extended() && now >= 1500) {
            ::kill(pid, SIGSTOP);
            stoppedAt = now;
        } else if (stoppedAt && !resumed && now >= *stoppedAt + 150) {
            ::kill(pid, SIGCONT);
            resumed = true;
        }
    });
    QVERIFY(resumed);
    QVERIFY2(host.ledger.missing > 0, "a 150 ms stop must cost the answers under way");
    for (qsizetype i = 0; i + 1 < host.pollIds.size(); ++i)
        QVERIFY(host.ledger.ends.value(host.pollIds.at(i)) <= 1);
    // Polls are answered again after it.
    const int before = host.ledger.answered;
    host.run(10, 5500, [](qint64) {});
    QVERIFY(host.ledger.answered > before);
}

void TestAdapterSessionFirmware::leaveRestoresWhatDiscoveryFound()
{
    Host host;
    QVERIFY(host.start());
    host.session.requestMode(PadMode::Analog, true);
    bool clockAsked = false;
    // Long enough for discovery's second hello, 2 s after the open: a simulated board that a
    // busy machine holds up misses the first one's time limit as a slow real board does.
    host.run(50, 3500, [&](qint64 now) {
        if (!clockAsked && host.session.extended() && now >= 1000) {
            host.session.requestBusClock(BusClock::Khz500);
            host.session.requestMotors({true, 120});
            clockAsked = true;
        }
    });
    QVERIFY(host.ledger.found);
    QCOMPARE(host.session.found().mode, PadMode::AnalogLocked);
    QVERIFY(!host.session.found().pressure);
    QCOMPARE(host.session.found().clock, BusClock::Khz125);
    QVERIFY(host.ledger.info);
    QCOMPARE(host.ledger.info->mode, PadMode::Analog);

    QVERIFY(host.session.leave(*host.line, host.clock.elapsed()));
    QDeadlineTimer deadline(AdapterProcess::kWaitMs);
    while (!host.session.leftConfirmed() && !deadline.hasExpired())
        host.take();
    QVERIFY(host.session.leftConfirmed());
    // Asked afresh, past the session: as found. A refused motors request says how they are.
    QCOMPARE(ask(host.adapter, request(0x49)), frame(0x49, bytes({0x73, 3, 1, 2, 0})));
    QCOMPARE(ask(host.adapter, request(0x42, {4})), frame(0x42, bytes({1, 0x0e})));
    QCOMPARE(ask(host.adapter, request(0x52, {2, 0})), frame(0x52, bytes({0, 0})));
}

// A slot of a multitap polled and set through the slot commands, slot A through the commands of
// version 1 as ever: leave() puts both back as their first reads found them.
void TestAdapterSessionFirmware::leaveRestoresEverySlotItSet()
{
    Host host;
    QVERIFY(host.start({"--slots", "dualshock2,dualshock2,none,none"}));
    QVERIFY(host.session.setPolledSlot(1));
    host.session.requestMode(PadMode::Analog, true);
    bool motorsAsked = false;
    host.run(50, 3500, [&](qint64 now) {
        if (!motorsAsked && host.session.extended() && now >= 1000) {
            host.session.requestMotors({true, 120});
            motorsAsked = true;
        }
    });
    QVERIFY(host.ledger.found);
    QVERIFY(host.session.reachesSlots());
    QCOMPARE(host.session.polledSlot(), 1);
    QVERIFY2(host.ledger.answered > 0, "no slot poll answered");
    const AdapterSession::SlotState& b = host.session.slotState(1);
    QCOMPARE(b.foundMode, PadMode::AnalogLocked);
    QVERIFY(!b.foundPressure);
    QCOMPARE(b.kind(), PadKind::DualShock2);
    QCOMPARE(host.session.motorsWanted(), (MotorState{true, 120}));
    // The view was shown slot B's pad, in the mode the run set.
    QVERIFY(host.ledger.info);
    QCOMPARE(host.ledger.info->id, std::uint8_t(0x79));
    QCOMPARE(host.ledger.info->mode, PadMode::Analog);
    QVERIFY(host.ledger.info->pressure);
    // A and B hold a pad, C and D not, as their latest polls told.
    QCOMPARE(host.session.slotsHoldingPad() & 0x03, 0x03);

    QVERIFY(host.session.leave(*host.line, host.clock.elapsed()));
    QDeadlineTimer deadline(AdapterProcess::kWaitMs);
    while (!host.session.leftConfirmed() && !deadline.hasExpired())
        host.take();
    QVERIFY(host.session.leftConfirmed());
    // Asked afresh, past the session: both slots as found, slot B's motors stopped.
    QCOMPARE(ask(host.adapter, request(0x69, {1})), frame(0x69, bytes({1, 0x73, 3, 1, 2, 0})));
    QCOMPARE(ask(host.adapter, request(0x49)), frame(0x49, bytes({0x73, 3, 1, 2, 0})));
    QCOMPARE(ask(host.adapter, request(0x72, {1, 2, 0})), frame(0x72, bytes({1, 0, 0})));
}

// The pad window's capture: one record at a time behind the polls of a running session, each
// answered within its limit although its frame is 114 bytes long, then both files.
void TestAdapterSessionFirmware::windowsCaptureRecordsBetweenThePolls()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString vcd = dir.filePath(QStringLiteral("pad.vcd"));
    Host host;
    CaptureRecorder recorder;
    host.ledger.alsoDone = [&recorder](const AdapterExchange& e) {
        recorder.requestDone(e);
    };
    QVERIFY(host.start());
    std::optional<bool> ok;
    QString why;
    int polls = 0;
    host.run(50, 8000, [&](qint64) {
        if (ok)
            return;
        if (!recorder.running() && host.ledger.found && polls == 0) {
            QVERIFY(recorder.start(host.session, vcd, [&](bool done, const QString& reason) {
                ok = done;
                why = reason;
            }));
            // One at a time: a second is refused while the first runs.
            QVERIFY(!recorder.start(host.session, vcd, {}));
            polls = int(host.pollIds.size());
        }
    });
    QVERIFY2(ok.has_value(), "the capture did not end");
    QVERIFY2(*ok, qPrintable(why));
    // The polls went on meanwhile.
    QVERIFY(host.pollIds.size() > polls + kCaptureExchanges);
    QFile dump(vcd);
    QVERIFY(dump.open(QIODevice::ReadOnly));
    QCOMPARE(dump.readAll().count("\n0a\n"), kCaptureExchanges);
    QFile table(captureTablePath(vcd));
    QVERIFY(table.open(QIODevice::ReadOnly));
    QCOMPARE(table.readAll().count(" 125 kHz, ATT low "), kCaptureExchanges);
}

// An adapter that stalls (stopped here) while a capture is under way: the record goes missing at
// its limit, the capture ends saying so, and no file is left with a gap in it.
void TestAdapterSessionFirmware::aCaptureWithoutItsAnswerWritesNoFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString vcd = dir.filePath(QStringLiteral("pad.vcd"));
    Host host;
    CaptureRecorder recorder;
    host.ledger.alsoDone = [&recorder](const AdapterExchange& e) {
        recorder.requestDone(e);
    };
    QVERIFY(host.start());
    const pid_t pid = pid_t(host.adapter.process().processId());
    std::optional<bool> ok;
    QString why;
    bool stopped = false;
    host.run(50, 3000, [&](qint64) {
        if (stopped || !host.ledger.found)
            return;
        ::kill(pid, SIGSTOP);
        stopped = true;
        QVERIFY(recorder.start(host.session, vcd, [&](bool done, const QString& reason) {
            ok = done;
            why = reason;
        }));
    });
    ::kill(pid, SIGCONT);
    QVERIFY(stopped);
    QVERIFY2(ok.has_value(), "the capture did not end");
    QVERIFY(!*ok);
    QVERIFY(!why.isEmpty());
    QVERIFY(!recorder.running());
    QVERIFY(!QFile::exists(vcd));
    QVERIFY(!QFile::exists(captureTablePath(vcd)));
}

QTEST_GUILESS_MAIN(TestAdapterSessionFirmware)
#include "tst_adapter_session_firmware.moc"
