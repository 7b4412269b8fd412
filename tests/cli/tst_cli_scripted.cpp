// SPDX-License-Identifier: MIT
#include "adapter_frames.h"
#include "adapter_requests.h"
#include "cli_run.h"
#include "pty_drain.h"
#include "pty_pair.h"
#include "receive_state.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <memory>

#include <unistd.h>

namespace
{

const QByteArray kPressures = byteList({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 254, 255});
const QByteArray kBootNoise("\x00\xf0\xa5\x3f\x0a boot\r\n\xa5\xa5\x50\x15", 15);

// How a misbehaving adapter delivers its answers.
struct Delivery {
    int bootMs = 0;      // deaf this long after the run starts, as a board in its boot loader
    bool burst = false;  // prints noise when the port opens, as a resetting board does
    bool singly = false; // one byte per write, 1 ms apart
    QByteArray noise;    // before every answer
    // Then gone, and back 500 ms later under its name made anew, just started.
    int hangUpAfterPolls = 0;
    // An adapter of the 8-byte poll alone: it answers 0x31 and nothing else.
    bool seedOnly = false;
    bool echo = false; // sends each request back before its answer, as some bridges do
    // Stops for 150 ms, as a board busy elsewhere or a stopped process does, when the full
    // poll of this number comes, before answering it; it and the requests that come meanwhile
    // are answered after it, in order.
    QList<int> stallAtPolls;
    bool stallOnFirstHello = false; // the same, on the first hello
    // 2: the firmware's version that echoes a tag after each batch; 1 as 1.2.0 flashed it.
    int version = 1;
    int capabilities = 0x3f; // what its hello says it can do
    int silentTo = -1;       // a command it hears and never answers
};

constexpr int kStallMs = 300;

// Each full poll's answer carries its number, counted from 1, in the right stick's bytes.
struct NumberedAnswer {
    int number = 0;
    qint64 heardMs = 0; // the request's last byte on the line, on the adapter's clock
    qint64 sentMs = 0;  // the answer written
};

// The seed adapter's answer: a pad in analog mode, at rest.
const QByteArray kSeedAnswer = byteList({0x73, 0x5a, 0xff, 0xff, 0x80, 0x80, 0x80, 0x80});

// psxpad's adapter, scripted, on a pseudo-terminal: answers hello, mode, motors, pad info and
// full poll as the firmware does, delivered as the row says.
class ScriptedAdapter : public QObject
{
public:
    explicit ScriptedAdapter(const Delivery& delivery) : m_delivery(delivery)
    {
        m_sender.setInterval(1);
        connect(&m_sender, &QTimer::timeout, this, &ScriptedAdapter::sendSome);
        m_open = plugIn();
    }
    bool isOpen() const { return m_open; }
    // A name of its own, made anew when the adapter comes back, as a USB adapter's node is.
    QString port() const { return m_folder.filePath(QStringLiteral("adapter")); }
    // Every request as it came, answered or not.
    const QByteArrayList& log() const { return m_log; }
    // Answered, and heard at all (in the boot loader too).
    int requests(AdapterCommand command) const { return m_counts.value(std::uint8_t(command)); }
    int heard(AdapterCommand command) const { return m_heard.value(std::uint8_t(command)); }
    // Every full poll's answer, in order.
    const QList<NumberedAnswer>& numbered() const { return m_numbered; }
    // The mode requests heard, in order.
    QByteArrayList modes() const
    {
        QByteArrayList out;
        for (const QByteArray& request : m_log) {
            if (request.startsWith(char(AdapterCommand::Mode)))
                out << request;
        }
        return out;
    }

private:
    bool plugIn()
    {
        m_pair = std::make_unique<PtyPair>();
        if (!m_pair->open())
            return false;
        m_reader = std::make_unique<QSocketNotifier>(m_pair->masterFd(), QSocketNotifier::Read);
        connect(m_reader.get(), &QSocketNotifier::activated, this,
                [this] { take(drainMaster(m_pair->masterFd())); });
        m_clock.start();
        m_polls = 0;
        m_pressure = false;
        m_request.clear();
        m_requestAt.clear();
        m_toSend.clear();
        if (m_delivery.burst)
            send(kBootNoise);
        return QFile::link(m_pair->devicePath(), port());
    }

    void unplug()
    {
        QFile::remove(port());
        m_reader.reset();
        m_pair.reset();
        QTimer::singleShot(500, this, [this] { m_open = plugIn(); });
    }

    void take(const QByteArray& bytes)
    {
        const qint64 now = m_clock.elapsed();
        m_request += bytes;
        m_requestAt += QList<qint64>(bytes.size(), now);
        if (!m_stalled)
            serve();
    }

    void stall()
    {
        m_stalled = true;
        QTimer::singleShot(kStallMs, this, [this] {
            m_stalled = false;
            serve();
        });
    }

    void serve()
    {
        if (m_delivery.seedOnly) {
            const QByteArray bytes = std::exchange(m_request, {});
            m_requestAt.clear();
            for (const char byte : bytes) {
                m_log << QByteArray(1, byte);
                if (byte == kPollRequest)
                    send((m_delivery.echo ? QByteArray(1, byte) : QByteArray()) + m_delivery.noise +
                         kSeedAnswer);
            }
            return;
        }
        while (!m_request.isEmpty() && !m_stalled) {
            const auto command = std::uint8_t(m_request[0]);
            const int arguments = adapterArgumentCount(command);
            if (arguments < 0) {
                m_request.remove(0, 1);
                m_requestAt.remove(0, 1);
                continue;
            }
            if (m_request.size() < 1 + arguments)
                return;
            const bool helloStall = command == std::uint8_t(AdapterCommand::Hello) &&
                                    m_delivery.stallOnFirstHello && !m_helloStalled;
            const int pollNumber = int(m_numbered.size()) + 1;
            const bool pollStall = command == std::uint8_t(AdapterCommand::FullPoll) &&
                                   m_delivery.stallAtPolls.contains(pollNumber) &&
                                   !m_stalledAt.contains(pollNumber);
            if (helloStall || pollStall) {
                m_helloStalled = m_helloStalled || helloStall;
                if (pollStall)
                    m_stalledAt << pollNumber;
                stall();
                return;
            }
            const QByteArray request = m_request.left(1 + arguments);
            const qint64 heardMs = m_requestAt.at(arguments);
            m_request.remove(0, 1 + arguments);
            m_requestAt.remove(0, 1 + arguments);
            m_heard[command] += 1;
            m_log << request;
            if (m_clock.elapsed() < m_delivery.bootMs)
                continue;
            m_counts[command] += 1;
            if (command != m_delivery.silentTo)
                answer(request, heardMs);
        }
    }

    void answer(const QByteArray& request, qint64 heardMs)
    {
        // It starts as the firmware does, analog and locked without pressure, and keeps the
        // pressure it is given.
        const auto padInfo = [this] {
            return byteList({m_pressure ? 0x79 : 0x73, 0x03, 0x01, 2, m_pressure ? 1 : 0});
        };
        switch (static_cast<AdapterCommand>(std::uint8_t(request[0]))) {
        case AdapterCommand::Hello:
            return send(m_delivery.noise +
                        frameBytes(AdapterCommand::Hello,
                                   signaturePayload(m_delivery.version, m_delivery.capabilities)));
        case AdapterCommand::Sync:
            if (m_delivery.version < 2)
                return;
            return send(m_delivery.noise + frameBytes(AdapterCommand::Sync, request.mid(1)));
        case AdapterCommand::Mode:
            m_pressure = request.size() == 3 && request[2] == 1;
            return send(m_delivery.noise + frameBytes(AdapterCommand::Mode, padInfo()));
        case AdapterCommand::PadInfo:
            return send(m_delivery.noise + frameBytes(AdapterCommand::PadInfo, padInfo()));
        case AdapterCommand::Motors:
            return send(m_delivery.noise + frameBytes(AdapterCommand::Motors, request.mid(1)));
        case AdapterCommand::Counters:
            return send(m_delivery.noise + frameBytes(AdapterCommand::Counters,
                                                      countersPayload({std::uint32_t(m_polls)})));
        case AdapterCommand::BusClock:
            return send(m_delivery.noise +
                        frameBytes(AdapterCommand::BusClock, request.mid(1) + byteList({0x0e})));
        case AdapterCommand::FullPoll: {
            const int number = int(m_numbered.size()) + 1;
            QByteArray padBytes = pressurePadBytes(kPressures);
            padBytes[4] = char(number & 0xff);
            padBytes[5] = char(number >> 8);
            send(m_delivery.noise + fullPollFrame(0, padBytes));
            m_numbered.append({number, heardMs, m_clock.elapsed()});
            if (m_delivery.hangUpAfterPolls > 0 && ++m_polls == m_delivery.hangUpAfterPolls &&
                !m_unplugged) {
                m_unplugged = true;
                QTimer::singleShot(20, this, &ScriptedAdapter::unplug);
            }
            return;
        }
        default:
            return;
        }
    }

    void send(const QByteArray& bytes)
    {
        m_toSend += bytes;
        if (!m_delivery.singly) {
            sendSome();
            return;
        }
        if (!m_sender.isActive()) {
            m_pace.start();
            m_paced = 0;
            m_sender.start();
        }
    }

    // Byte by byte, each due 1 ms after the one before, as a line's bytes are due on its clock:
    // a late tick sends what it owes, so that a busy machine delays an answer by one late
    // wake-up rather than by one for every byte.
    void sendSome()
    {
        const qint64 owed = m_delivery.singly ? m_pace.elapsed() - m_paced : m_toSend.size();
        const qsizetype n = std::min<qsizetype>(owed, m_toSend.size());
        if (m_pair && n > 0 && ::write(m_pair->masterFd(), m_toSend.constData(), size_t(n)) == n) {
            m_toSend.remove(0, n);
            m_paced += n;
        }
        if (m_toSend.isEmpty())
            m_sender.stop();
    }

    Delivery m_delivery;
    QTemporaryDir m_folder;
    std::unique_ptr<PtyPair> m_pair;
    bool m_open = false;
    int m_polls = 0;
    bool m_pressure = false;
    bool m_stalled = false;
    bool m_helloStalled = false;
    QList<int> m_stalledAt;
    QList<qint64> m_requestAt; // when each byte of m_request came
    QList<NumberedAnswer> m_numbered;
    bool m_unplugged = false; // once
    QByteArrayList m_log;
    std::unique_ptr<QSocketNotifier> m_reader;
    QTimer m_sender;
    QElapsedTimer m_pace; // since the first byte of what is being sent byte by byte was due
    qint64 m_paced = 0;   // bytes sent since then
    QElapsedTimer m_clock;
    QByteArray m_request;
    QByteArray m_toSend;
    QHash<std::uint8_t, int> m_counts;
    QHash<std::uint8_t, int> m_heard;
};

// Runs psxpad-cli while the scripted adapter answers from this event loop.
CliRun runAgainst(const QStringList& arguments)
{
    return runCli(arguments, 30000, true);
}

} // namespace

Q_DECLARE_METATYPE(Delivery)

// psxpad-cli's extended options against an adapter that misbehaves as real boards do: it
// resets and prints when its port opens, is deaf in its boot loader, hands its answers over a
// byte at a time, and puts noise before them.
class TestCliScripted : public QObject
{
    Q_OBJECT
private slots:
    void pressuresThroughAMisbehavingLine_data()
    {
        QTest::addColumn<Delivery>("delivery");
        QTest::addColumn<int>("hellos");
        // Each row's way of misbehaving, set on a clean adapter's.
        const auto delivery = [](int bootMs, bool burst, bool singly, const QByteArray& noise) {
            Delivery d;
            d.bootMs = bootMs;
            d.burst = burst;
            d.singly = singly;
            d.noise = noise;
            return d;
        };
        QTest::newRow("clean") << Delivery{} << 1;
        QTest::newRow("byte by byte") << delivery(0, false, true, {}) << 1;
        QTest::newRow("noise before every answer")
            << delivery(0, false, false, QByteArray("\xa5\x50\x15\x00\xa5\x31\xff", 7)) << 1;
        QTest::newRow("byte by byte behind noise")
            << delivery(0, false, true, QByteArray("\xa5\xa5\x4d\x05\x00", 5)) << 1;
        // The first hello goes unheard; the one 2 s after the open finds the adapter.
        QTest::newRow("a board that resets on open and boots for 1 s")
            << delivery(1000, true, true, QByteArray("\x00", 1)) << 2;
    }
    void pressuresThroughAMisbehavingLine()
    {
        QFETCH(Delivery, delivery);
        QFETCH(int, hellos);
        ScriptedAdapter adapter(delivery);
        QVERIFY(adapter.isOpen());
        const CliRun run = runAgainst(
            {"--pressure", "--json", "--count", "10", "--interval", "50", adapter.port()});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        // A version-1 adapter takes one batch at a time: a poll whose turn comes while the answer
        // before it is still coming byte by byte (slower still on a busy machine) is not sent,
        // and the summary says so. Every poll sent is answered, and on its own line.
        static const QRegularExpression owed(
            QStringLiteral("(\\d+) polls? not sent: the adapter still owed an answer"));
        const int skipped = owed.match(QString::fromLocal8Bit(run.err)).captured(1).toInt();
        const Summary summary = summaryOf(run.err);
        QVERIFY2(summary.sent + skipped == 10, run.err.constData());
        QVERIFY2(summary.answers == summary.sent, run.err.constData());
        QCOMPARE(run.out.size(), summary.answers);
        const QJsonObject expected{{"right", 1},    {"left", 2},   {"up", 3},    {"down", 4},
                                   {"triangle", 5}, {"circle", 6}, {"cross", 7}, {"square", 8},
                                   {"l1", 9},       {"r1", 10},    {"l2", 254},  {"r2", 255}};
        for (const QByteArray& line : run.out)
            QCOMPARE(QJsonDocument::fromJson(line).object().value("pressure").toObject(), expected);
        QVERIFY2(summary.unanswered == 0, run.err.constData());
        QCOMPARE(adapter.requests(AdapterCommand::Hello), 1);
        // The run's mode, then the adapter's own put back as the run leaves.
        QCOMPARE(adapter.modes(), (QByteArrayList{modeRequest(PadMode::AnalogLocked, true),
                                                  modeRequest(PadMode::AnalogLocked, false)}));
        QCOMPARE(adapter.requests(AdapterCommand::FullPoll), summary.sent);
        QCOMPARE(adapter.heard(AdapterCommand::Hello), hellos);
    }
    void reopenedAdapterIsFoundAndSetAgain();

    // psxpad's adapter built without a command the option needs: said, and nothing polled.
    void adapterWithoutWhatTheOptionNeeds_data()
    {
        QTest::addColumn<int>("capabilities");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("why");
        QTest::newRow("no full poll")
            << (0x3f & ~kCanFullPoll) << QStringList{"--pressure", "--count", "3"}
            << QByteArray(": the adapter has no full poll\n");
        QTest::newRow("no mode") << (0x3f & ~kCanMode) << QStringList{"--pressure", "--count", "3"}
                                 << QByteArray(": the adapter cannot set the pad's mode\n");
        QTest::newRow("no motors") << (0x3f & ~kCanMotors) << QStringList{"--motors", "small=on"}
                                   << QByteArray(": the adapter has no motors command\n");
        QTest::newRow("no bus clock") << (0x3f & ~kCanBusClock) << QStringList{"--sweep"}
                                      << QByteArray(": the adapter cannot set its bus clock\n");
    }
    void adapterWithoutWhatTheOptionNeeds()
    {
        QFETCH(int, capabilities);
        QFETCH(QStringList, args);
        QFETCH(QByteArray, why);
        Delivery delivery;
        delivery.capabilities = capabilities;
        ScriptedAdapter adapter(delivery);
        QVERIFY(adapter.isOpen());
        const CliRun run = runAgainst(args + QStringList{adapter.port()});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(adapter.port().toLocal8Bit() + why), run.err.constData());
        QCOMPARE(run.out, QByteArrayList{});
        QCOMPARE(adapter.heard(AdapterCommand::FullPoll), 0);
    }

    // The run's own settings must take before it polls; a request of the session's own that
    // goes unanswered (the motors' stop after discovery) is no reason to end it.
    void unansweredSettings_data()
    {
        QTest::addColumn<int>("silentTo");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("why");
        QTest::newRow("the mode, with --pressure")
            << int(AdapterCommand::Mode) << QStringList{"--pressure"} << 1
            << QByteArray(": no answer to the mode request\n");
        QTest::newRow("the motors, with --motors")
            << int(AdapterCommand::Motors) << QStringList{"--motors", "large=90"} << 1
            << QByteArray(": no answer to the motors request\n");
        QTest::newRow("the motors, with --pressure alone")
            << int(AdapterCommand::Motors) << QStringList{"--pressure"} << 0 << QByteArray();
    }
    void unansweredSettings()
    {
        QFETCH(int, silentTo);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, why);
        Delivery delivery;
        delivery.silentTo = silentTo;
        ScriptedAdapter adapter(delivery);
        QVERIFY(adapter.isOpen());
        const CliRun run =
            runAgainst(args + QStringList{"--count", "4", "--interval", "50", adapter.port()});
        QVERIFY2(run.exitCode == exitCode, run.err.constData());
        if (why.isEmpty()) {
            QCOMPARE(run.out.size(), 4);
        } else {
            QVERIFY2(run.err.contains(adapter.port().toLocal8Bit() + why), run.err.constData());
            QCOMPARE(adapter.heard(AdapterCommand::FullPoll), 0);
        }
    }

    // A port's name is bytes on Linux: one that is not UTF-8 opens as any other does.
    void portNameThatIsNotText()
    {
        Delivery seed;
        seed.seedOnly = true;
        ScriptedAdapter adapter(seed);
        QVERIFY(adapter.isOpen());
        const QTemporaryDir folder;
        const QByteArray name = QFile::encodeName(folder.path()) + "/pad-\xe9-\xff";
        const QByteArray device = QFile::encodeName(QFileInfo(adapter.port()).symLinkTarget());
        QVERIFY(::symlink(device.constData(), name.constData()) == 0);
        // Through the shell, since a QString cannot carry the name's bytes as they are.
        QProcess cli;
        cli.setProgram(QStringLiteral("sh"));
        cli.setArguments({"-c",
                          "exec \"$0\" --count 3 --interval 50 \"$(printf '%s/pad-\\351-\\377' "
                          "\"$1\")\"",
                          cliProgram(), folder.path()});
        cli.start();
        const CliRun run = finishCli(cli, 20000, true);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(run.out.join('\n').count("115,90,255,255,128,128,128,128"), 3);
    }

    // An adapter that stalls answers late; each line must still carry its own poll's answer.
    // The adapter numbers its answers. The answer it holds back at a stall is sent kStallMs
    // after its request came, far past the time limit: a program that took it would be showing
    // it on a later poll's line, as a conversation that keeps a late frame for the next request
    // does. The answers queued behind the stall come closer to the limit, and a program that
    // wakes late on a busy machine rightly takes what has arrived by then for its own request,
    // so they are not judged by the adapter's clock.
    void everyLineCarriesItsOwnPollsAnswer_data()
    {
        QTest::addColumn<Delivery>("delivery");
        QTest::addColumn<int>("intervalMs");
        QTest::addColumn<int>("count");
        Delivery once;
        once.stallAtPolls = {5};
        QTest::newRow("one stall, every 200 ms") << once << 200 << 20;
        QTest::newRow("one stall, every 10 ms") << once << 10 << 150;
        Delivery twice;
        twice.stallAtPolls = {5, 6};
        QTest::newRow("two stalls in a row, every 200 ms") << twice << 200 << 20;
        QTest::newRow("two stalls in a row, every 10 ms") << twice << 10 << 150;
        Delivery tagged = once;
        tagged.version = 2;
        QTest::newRow("one stall, every 10 ms, version 2") << tagged << 10 << 150;
        tagged.stallAtPolls = {5, 6};
        QTest::newRow("two stalls in a row, every 200 ms, version 2") << tagged << 200 << 20;
        Delivery discovery;
        discovery.stallOnFirstHello = true;
        discovery.stallAtPolls = {3};
        QTest::newRow("a stall during discovery, then one more") << discovery << 50 << 30;
    }
    void everyLineCarriesItsOwnPollsAnswer()
    {
        QFETCH(Delivery, delivery);
        QFETCH(int, intervalMs);
        QFETCH(int, count);
        ScriptedAdapter adapter(delivery);
        QVERIFY(adapter.isOpen());
        const CliRun run = runAgainst({"--pressure", "--json", "--count", QString::number(count),
                                       "--interval", QString::number(intervalMs), adapter.port()});
        QVERIFY2(!run.out.isEmpty(), run.err.constData());
        QHash<int, NumberedAnswer> answers;
        int late = 0;
        for (const NumberedAnswer& a : adapter.numbered()) {
            answers.insert(a.number, a);
            late += a.sentMs - a.heardMs > kAnswerTimeLimitMs ? 1 : 0;
        }
        QVERIFY2(late > 0, "the adapter never answered late: the stall did not happen");
        int previous = 0;
        for (const QByteArray& line : run.out) {
            const QJsonObject axes =
                QJsonDocument::fromJson(line).object().value("axes").toObject();
            const int number = axes.value("rx").toInt() + 256 * axes.value("ry").toInt();
            QVERIFY2(answers.contains(number), line.constData());
            const NumberedAnswer& a = answers.value(number);
            QVERIFY2(number > previous, line.constData()); // each once, in order
            QVERIFY2(!delivery.stallAtPolls.contains(number),
                     qPrintable(QStringLiteral("answer %1, held back at a stall and sent %2 ms "
                                               "after its request, shown: %3")
                                    .arg(number)
                                    .arg(a.sentMs - a.heardMs)
                                    .arg(QString::fromLatin1(line))));
            previous = number;
        }
        // The late ones were given up and said so, and the polls went on after them.
        const Summary summary = summaryOf(run.err);
        QVERIFY2(summary.unanswered >= 1, run.err.constData());
        QVERIFY2(previous > delivery.stallAtPolls.constLast() + 1, run.err.constData());
        QCOMPARE(run.exitCode, 1);
    }

    // --info on an adapter of the poll alone reads the poll's answer as a poll does: the newest
    // 8 bytes after the request, whatever came before them.
    void infoReadsTheSeedAnswerAsPollsDo_data()
    {
        QTest::addColumn<Delivery>("delivery");
        Delivery plain;
        plain.seedOnly = true;
        QTest::newRow("plain") << plain;
        Delivery echo = plain;
        echo.echo = true;
        QTest::newRow("echoes the poll") << echo;
        echo.singly = true;
        QTest::newRow("echoes the poll, byte by byte") << echo;
        Delivery chatter = plain;
        chatter.burst = true;
        chatter.noise = kBootNoise;
        chatter.singly = true;
        QTest::newRow("chatters at boot and before its answer, byte by byte") << chatter;
    }
    void infoReadsTheSeedAnswerAsPollsDo()
    {
        QFETCH(Delivery, delivery);
        ScriptedAdapter adapter(delivery);
        QVERIFY(adapter.isOpen());
        const CliRun run = runAgainst({"--info", adapter.port()});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QByteArray out = run.out.join('\n');
        QVERIFY2(out.contains("the adapter answers only the 8-byte poll"), out.constData());
        QVERIFY2(out.contains("pad: analog (ID 0x73)"), out.constData());
    }

    // Without an option that needs them, psxpad's adapter is sent no extended request at all:
    // the run is the poll's alone, as with any adapter.
    void plainRunsAskNothingMore_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("plain") << QStringList{};
        QTest::newRow("--sticks") << QStringList{"--sticks"};
        QTest::newRow("--active-high --json --changes")
            << QStringList{"--active-high", "--json", "--changes"};
    }
    void plainRunsAskNothingMore()
    {
        QFETCH(QStringList, args);
        ScriptedAdapter adapter(Delivery{});
        QVERIFY(adapter.isOpen());
        const CliRun run =
            runAgainst(args + QStringList{"--count", "12", "--interval", "200", adapter.port()});
        // The scripted adapter leaves the poll unanswered: 12 polls over 2.6 s, past the
        // moment a second hello would have gone.
        QCOMPARE(summaryOf(run.err).sent, 12);
        QCOMPARE(adapter.log(), QByteArrayList{});
    }
};

// An adapter that goes away and comes back is a new start: found again, given the run's pressure
// and motors again, and still sent the motors' stop at the end.
void TestCliScripted::reopenedAdapterIsFoundAndSetAgain()
{
    Delivery delivery;
    delivery.hangUpAfterPolls = 5;
    ScriptedAdapter adapter(delivery);
    QVERIFY(adapter.isOpen());
    const CliRun run = runAgainst({"--pressure", "--motors", "small=on,large=90", "--json",
                                   "--count", "40", "--interval", "50", adapter.port()});
    QVERIFY2(run.err.contains(" lost: ") && run.err.contains(" reopened; answers resume"),
             run.err.constData());
    QCOMPARE(run.exitCode, 1); // the port was lost, even though it came back
    QByteArrayList heard;
    for (const QByteArray& request : adapter.log())
        heard << request.toHex();
    QVERIFY2(adapter.heard(AdapterCommand::Hello) == 2,
             (heard.join(' ') + '\n' + run.err).constData());
    // The run's mode on each start, then the mode as the adapter had it before the run, put
    // back as the run leaves.
    const QByteArray pressureOn = modeRequest(PadMode::AnalogLocked, true);
    QCOMPARE(adapter.modes(),
             (QByteArrayList{pressureOn, pressureOn, modeRequest(PadMode::AnalogLocked, false)}));
    QByteArrayList motors;
    for (const QByteArray& request : adapter.log()) {
        if (request.startsWith(char(AdapterCommand::Motors)))
            motors << request;
    }
    const QByteArray on = motorsRequest({true, 90});
    QCOMPARE(motors, (QByteArrayList{on, on, motorsRequest({})}));
    // Every answer shown carried the pressures, before the loss and after.
    QVERIFY2(run.out.size() >= 20, run.err.constData());
    for (const QByteArray& line : run.out)
        QVERIFY2(line.contains("\"l2\":254,\"r2\":255"), line.constData());
}

QTEST_GUILESS_MAIN(TestCliScripted)
#include "tst_cli_scripted.moc"
