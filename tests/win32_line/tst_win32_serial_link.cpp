// SPDX-License-Identifier: MIT
// The Win32 line against real devices: Linux simulators behind wine COM ports, whose names the
// driver hands over in PSXPAD_TEST_<DEVICE> (see CMakeLists.txt for each device's flags).
#include "answer_consumer.h"
#include "controller_state.h"
#include "ecomport.h"
#include "receive_state.h"
#include "serial_link.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <windows.h>

#include <algorithm>
#include <limits>

namespace
{

// Every simulator answers with this report: 0x00 and 0xFF included.
const QByteArray kReport("\x73\x5a\x00\xff\x01\x80\xfe\x7f", 8);
constexpr char kPoll = '1';

QString portOf(const char* device)
{
    return qEnvironmentVariable(QByteArray("PSXPAD_TEST_") + device);
}

double processCpuSeconds()
{
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto seconds = [](const FILETIME& t) {
        return double((quint64(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

bool underWine()
{
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// What the owner of a link does with its notifications: reads what each one announces.
struct Reader {
    explicit Reader(SerialLink& link) : link(link)
    {
        QObject::connect(&link, &SerialLink::rxChar, &link, [this](int count) {
            const QByteArray chunk = this->link.readStr(count);
            countsRight = countsRight && count >= 1 && chunk.size() == count;
            received += chunk;
            chunks << QString::fromLatin1(chunk.toHex(' '));
            ++notifications;
        });
    }
    void clear()
    {
        received.clear();
        chunks.clear();
        notifications = 0;
    }
    SerialLink& link;
    QByteArray received;
    // Each notification's bytes: which read brought which byte, when the order is wrong.
    QStringList chunks;
    int notifications = 0;
    bool countsRight = true;
};

struct Answers : AnswerConsumer {
    Answers() { clock.start(); }
    void showAnswer(const ControllerState& state) override
    {
        shown.append(QByteArray(reinterpret_cast<const char*>(state.bytes.data()),
                                qsizetype(state.bytes.size())));
        shownAtMs.append(clock.elapsed());
    }
    void answerDone() override {}
    QList<QByteArray> shown;
    QList<qint64> shownAtMs;
    QElapsedTimer clock;
};

// The poll loop of the monitor window, a poll every intervalMs, through the protocol.
struct Poller {
    Poller(SerialLink& link, Answers& answers) : link(link), answers(answers)
    {
        QObject::connect(&link, &SerialLink::rxChar, &link,
                         [this](int count) { receive.receive(this->link, count, this->answers); });
    }
    // A poll that raises ends the run with the error's message, as the error report shows it.
    void runFor(int ms, int intervalMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms && error.isEmpty()) {
            try {
                polledAtMs.append(answers.clock.elapsed());
                receive.sendPoll(link);
            } catch (const EComPort& e) {
                error = QString::fromUtf8(e.what());
            }
            QTest::qWait(intervalMs);
        }
    }
    // Which poll each answer came to and how long after it: a machine too busy to bring an
    // answer within the interval shows here, poll by poll.
    QString timeline() const
    {
        QStringList steps;
        qsizetype next = 0;
        for (qsizetype i = 0; i < polledAtMs.size(); ++i) {
            const qint64 until = i + 1 < polledAtMs.size() ? polledAtMs.at(i + 1)
                                                           : std::numeric_limits<qint64>::max();
            QString step = QStringLiteral("poll at %1 ms: ").arg(polledAtMs.at(i));
            if (next < answers.shownAtMs.size() && answers.shownAtMs.at(next) < until)
                step += QStringLiteral("answer %1 ms later")
                            .arg(answers.shownAtMs.at(next++) - polledAtMs.at(i));
            else
                step += QStringLiteral("no answer before the next poll");
            steps << step;
        }
        return steps.join(QStringLiteral("; "));
    }
    QString error;
    SerialLink& link;
    Answers& answers;
    ReceiveState receive;
    QList<qint64> polledAtMs;
};

} // namespace

class TestWin32SerialLink : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void answerArrives_data();
    void answerArrives();
    void protocolSeesOneAnswerPerPoll_data();
    void protocolSeesOneAnswerPerPoll();
    void mutedLineIsNotReadUntilTheDiscard();
    void floodingDeviceNeitherWakesTheMutedLineNorStallsTheDiscard();
    void missingPortIsRefusedWithItsCode();
    void secondOpen();
    void deviceThatHangsUpIsLostOnceAndTakenUpAgain();
    void deviceGoneForGoodIsLostOnceWithoutSpinning();
    void closeEndsItAll();
    void stalledLineHoldsNoCallLong();
};

void TestWin32SerialLink::initTestCase()
{
    for (const char* device : {"CLEAN", "SPLIT", "STRAY", "FLOOD", "HANGUP", "GONE", "MISSING"})
        QVERIFY2(!portOf(device).isEmpty(), device);
}

void TestWin32SerialLink::answerArrives_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("leastNotifications");
    QTest::newRow("in one piece") << "CLEAN" << QByteArray() << 1;
    // Eight chunks 5 ms apart: each one is its own notification.
    QTest::newRow("byte by byte") << "SPLIT" << QByteArray() << 4;
    QTest::newRow("after noise") << "STRAY" << QByteArray(3, '\0') << 1;
}

void TestWin32SerialLink::answerArrives()
{
    QFETCH(QString, device);
    QFETCH(QByteArray, before);
    QFETCH(int, leastNotifications);
    SerialLink link;
    link.setPort(portOf(device.toLatin1().constData()));
    link.open();
    QVERIFY(link.connected());
    Reader reader(link);
    const QByteArray expected = before + kReport;
    // Chunks that arrive while a busy machine keeps the reader waiting come as one read: the
    // best of the polls shows whether the link passes each chunk on as it comes.
    QStringList notifications;
    int most = 0;
    for (int poll = 0; poll < 3; ++poll) {
        reader.clear();
        QCOMPARE(link.write(QByteArray(1, kPoll)), qint64(1));
        QTRY_COMPARE_WITH_TIMEOUT(reader.received.size(), expected.size(), 5000);
        QTest::qWait(50);
        if (reader.received != expected)
            qWarning("poll %d came in these reads: [%s]", poll,
                     qPrintable(reader.chunks.join(QStringLiteral("] ["))));
        QCOMPARE(reader.received, expected);
        QVERIFY(reader.countsRight);
        notifications << QString::number(reader.notifications);
        most = std::max(most, reader.notifications);
    }
    QVERIFY2(most >= leastNotifications,
             qPrintable(QStringLiteral("notifications per poll: ") + notifications.join(u' ')));
    link.close();
}

void TestWin32SerialLink::protocolSeesOneAnswerPerPoll_data()
{
    QTest::addColumn<QString>("device");
    QTest::newRow("clean") << "CLEAN";
    QTest::newRow("byte by byte") << "SPLIT";
    QTest::newRow("noise before each answer") << "STRAY";
}

void TestWin32SerialLink::protocolSeesOneAnswerPerPoll()
{
    QFETCH(QString, device);
    SerialLink link;
    link.setPort(portOf(device.toLatin1().constData()));
    link.open();
    Answers answers;
    Poller poller(link, answers);
    poller.runFor(1500, 100);
    QVERIFY2(poller.error.isEmpty(), qPrintable(poller.error));
    QTest::qWait(200);
    QVERIFY2(
        answers.shown.size() >= 10,
        qPrintable(
            QStringLiteral("%1 answers: %2").arg(answers.shown.size()).arg(poller.timeline())));
    for (const QByteArray& shown : std::as_const(answers.shown))
        QCOMPARE(shown, kReport);
}

// After a poll's answer the rest is not wanted: no notification for it, and what came is dropped
// at the discard, whether the link read it ahead or the driver still holds it.
void TestWin32SerialLink::mutedLineIsNotReadUntilTheDiscard()
{
    SerialLink link;
    link.setPort(portOf("CLEAN"));
    link.open();
    QSignalSpy rx(&link, &SerialLink::rxChar);
    link.muteUntilDiscard();
    QCOMPARE(link.write(QByteArray(1, kPoll)), qint64(1));
    QTest::qWait(300);
    QCOMPARE(rx.count(), 0);

    link.discardWaiting();
    QCOMPARE(link.readStr(64), QByteArray());
    QTest::qWait(100);
    QCOMPARE(rx.count(), 0);

    Reader reader(link);
    QCOMPARE(link.write(QByteArray(1, kPoll)), qint64(1));
    QTRY_COMPARE_WITH_TIMEOUT(reader.received, kReport, 5000);
}

void TestWin32SerialLink::floodingDeviceNeitherWakesTheMutedLineNorStallsTheDiscard()
{
    SerialLink link;
    link.setPort(portOf("FLOOD"));
    link.open();
    QSignalSpy rx(&link, &SerialLink::rxChar);
    QTRY_VERIFY_WITH_TIMEOUT(!rx.isEmpty(), 5000);
    link.muteUntilDiscard();
    QTest::qWait(50);
    rx.clear();
    QTest::qWait(300);
    QCOMPARE(rx.count(), 0);

    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 5; ++i)
        link.discardWaiting();
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    // The device keeps writing after the discards: the line is read again.
    QTRY_VERIFY_WITH_TIMEOUT(!rx.isEmpty(), 5000);
    QVERIFY(link.readStr(4096).size() > 0);
    QVERIFY(link.connected());
    QVERIFY(!link.lost());
}

void TestWin32SerialLink::missingPortIsRefusedWithItsCode()
{
    SerialLink link;
    link.setPort(portOf("MISSING"));
    try {
        link.open();
        QFAIL("a port that is not there opened");
    } catch (const EComPort& e) {
        QCOMPARE(e.reason(), std::string(ComPortReason::Open));
        QCOMPARE(e.code(), int(ERROR_FILE_NOT_FOUND));
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("Unable to open com port (win error code: 2)"));
    }
    QVERIFY(!link.connected());
    QVERIFY(!link.lost());
    // The user may choose another port and try again.
    link.setPort(portOf("CLEAN"));
    link.open();
    QVERIFY(link.connected());
}

// Windows refuses a second open of a port with ERROR_ACCESS_DENIED; wine lets it through.
void TestWin32SerialLink::secondOpen()
{
    SerialLink first;
    first.setPort(portOf("CLEAN"));
    first.open();
    SerialLink second;
    second.setPort(portOf("CLEAN"));
    if (underWine()) {
        second.open();
        QVERIFY(second.connected());
        second.close();
    } else {
        try {
            second.open();
            QFAIL("a port held by another opener opened again");
        } catch (const EComPort& e) {
            QCOMPARE(e.reason(), std::string(ComPortReason::Open));
            QCOMPARE(e.code(), int(ERROR_ACCESS_DENIED));
        }
        QVERIFY(!second.connected());
    }
    // The first opener's line is unharmed either way.
    Reader reader(first);
    QCOMPARE(first.write(QByteArray(1, kPoll)), qint64(1));
    QTRY_COMPARE_WITH_TIMEOUT(reader.received, kReport, 5000);
}

// The simulator hangs up after a few polls and comes back under the same name: one loss
// report, and polling carries on by itself once the device is back.
void TestWin32SerialLink::deviceThatHangsUpIsLostOnceAndTakenUpAgain()
{
    SerialLink link;
    link.setPort(portOf("HANGUP"));
    link.open();
    QSignalSpy lostSpy(&link, &SerialLink::deviceLost);
    Answers answers;
    Poller poller(link, answers);
    qsizetype answersAtLoss = -1;
    QStringList losses;
    QElapsedTimer clock;
    clock.start();
    connect(&link, &SerialLink::deviceLost, this, [&](const LineLoss& loss) {
        if (answersAtLoss < 0)
            answersAtLoss = answers.shown.size();
        losses << QStringLiteral("%1 ms, after %2 answers: %3")
                      .arg(clock.elapsed())
                      .arg(answers.shown.size())
                      .arg(loss.message());
    });

    // The simulator hangs up after every 20 polls of each device it makes: the run stops at the
    // third answer of the device that came back. Under load a poll's answer now and then comes
    // after the next poll and is dropped; with 8 polls a device, the second hang-up once came
    // before the third answer.
    while (clock.elapsed() < 15000 && poller.error.isEmpty() &&
           (lostSpy.isEmpty() || answers.shown.size() < answersAtLoss + 3))
        poller.runFor(100, 100);
    QVERIFY2(poller.error.isEmpty(), qPrintable(poller.error));
    QVERIFY2(lostSpy.count() == 1, qPrintable(losses.join(QStringLiteral("; "))));
    const QString message = lostSpy.at(0).at(0).value<LineLoss>().message();
    QVERIFY2(message.startsWith(QStringLiteral("ReadFile function failed (win error code: ")),
             qPrintable(message));
    // Wine reports a hang-up to the waiting read as ERROR_BROKEN_PIPE; a device that vanished
    // while nothing read it fails the next write with ERROR_NOT_READY.
    if (underWine()) {
        const QStringList wineSays{QStringLiteral("ReadFile function failed (win error code: 109)"),
                                   QStringLiteral("ReadFile function failed (win error code: 21)")};
        QVERIFY2(wineSays.contains(message), qPrintable(message));
    }
    QVERIFY2(answersAtLoss >= 1,
             qPrintable(QStringLiteral("no answer before the hang-up: ") + poller.timeline()));
    QVERIFY2(answers.shown.size() >= answersAtLoss + 3,
             qPrintable(QStringLiteral("%1 answers, %2 of them before the loss")
                            .arg(answers.shown.size())
                            .arg(answersAtLoss)));
    for (const QByteArray& shown : std::as_const(answers.shown))
        QCOMPARE(shown, kReport);
    QVERIFY(link.connected());
    QVERIFY(!link.lost());
    QTest::qWait(300);
    QVERIFY2(lostSpy.count() == 1, qPrintable(losses.join(QStringLiteral("; "))));
}

// The simulator answers one poll and hangs up for good. Nothing polls for a while: the line must
// not spin on a device that is gone; the next polls report the loss once and raise nothing.
void TestWin32SerialLink::deviceGoneForGoodIsLostOnceWithoutSpinning()
{
    SerialLink link;
    link.setPort(portOf("GONE"));
    QSignalSpy lostSpy(&link, &SerialLink::deviceLost);
    Reader reader(link);
    // QtTest of Qt 6.4 names no exception it catches: the step that raised says it here.
    try {
        link.open();
        QCOMPARE(link.write(QByteArray(1, kPoll)), qint64(1));
    } catch (const EComPort& e) {
        QFAIL(e.what());
    }
    QTRY_COMPARE_WITH_TIMEOUT(reader.received, kReport, 5000);
    QTest::qWait(300);

    const double before = processCpuSeconds();
    QTest::qWait(1000);
    const double spent = processCpuSeconds() - before;
    QVERIFY2(spent < 0.3, qPrintable(QStringLiteral("%1 s of CPU while idle").arg(spent)));

    for (int poll = 0; poll < 5; ++poll) {
        try {
            link.discardWaiting();
            link.write(QByteArray(1, kPoll));
        } catch (const EComPort& e) {
            QFAIL(e.what());
        }
        QTest::qWait(100);
    }
    QCOMPARE(lostSpy.count(), 1);
    QVERIFY(link.lost());
    QVERIFY(!link.connected());
    // Closed by its owner, the lost link is an ordinary closed one.
    link.close();
    QVERIFY(!link.lost());
}

void TestWin32SerialLink::closeEndsItAll()
{
    SerialLink link;
    QCOMPARE(link.port(), QStringLiteral("COM1"));
    link.close();
    link.setPort(portOf("CLEAN"));
    link.open();
    try {
        link.setPort(portOf("STRAY"));
        QFAIL("the port changed while open");
    } catch (const EComPort& e) {
        QCOMPARE(e.code(), int(ERROR_BUSY));
    }
    QSignalSpy rx(&link, &SerialLink::rxChar);
    QCOMPARE(link.write(QByteArray(1, kPoll)), qint64(1));
    link.close();
    QVERIFY(!link.connected());
    QTest::qWait(200);
    QCOMPARE(rx.count(), 0);
    QCOMPARE(link.readStr(8), QByteArray());
    try {
        link.write(QByteArray(1, kPoll));
        QFAIL("a closed link wrote");
    } catch (const EComPort& e) {
        QCOMPARE(e.reason(), std::string(ComPortReason::Write));
        QCOMPARE(e.code(), int(ERROR_INVALID_HANDLE));
    }
    link.close();
    // Closed and opened again, the line works as before. An answer that came after the close
    // may still be with the driver; the protocol drops it before each poll.
    link.open();
    link.discardWaiting();
    Reader reader(link);
    QCOMPARE(link.write(QByteArray(1, kPoll)), qint64(1));
    QTRY_COMPARE_WITH_TIMEOUT(reader.received, kReport, 5000);
}

// The device reads nothing (its simulator is stopped): the line fills, and a write stays under
// way in the driver. No call may then hold the GUI thread anywhere near a write's time-out (100 ms
// a byte plus 1 s); the polls due meanwhile are not sent.
void TestWin32SerialLink::stalledLineHoldsNoCallLong()
{
    SerialLink link;
    link.setPort(portOf("STUCK"));
    link.open();
    QElapsedTimer clock;
    qint64 longestMs = 0;
    auto timed = [&](auto call) {
        clock.start();
        call();
        longestMs = std::max(longestMs, clock.elapsed());
    };

    const QByteArray block(4096, kPoll);
    int blocks = 0;
    while (blocks < 256) {
        qint64 written = -1;
        timed([&] { written = link.write(block); });
        if (link.writeStalled()) {
            QCOMPARE(written, qint64(0));
            break;
        }
        QCOMPARE(written, qint64(block.size()));
        ++blocks;
    }
    QVERIFY2(
        link.writeStalled(),
        qPrintable(QStringLiteral("%1 KiB written and the line never filled").arg(blocks * 4)));
    for (int poll = 0; poll < 5; ++poll) {
        timed([&] { QCOMPARE(link.write(QByteArray(1, kPoll)), qint64(0)); });
        QVERIFY(link.writeStalled());
        QTest::qWait(20);
    }
    QVERIFY(link.connected());
    QVERIFY(!link.lost());
    QVERIFY2(longestMs < 100,
             qPrintable(QStringLiteral("a write held the thread %1 ms after %2 KiB")
                            .arg(longestMs)
                            .arg(blocks * 4)));

    // Closing aborts the write under way; the bytes it was given live on until it has ended.
    timed([&] { link.close(); });
    QVERIFY2(longestMs < 1500, qPrintable(QStringLiteral("close took %1 ms").arg(longestMs)));
    QVERIFY(!link.writeStalled());
    link.open();
    QVERIFY(link.connected());
    link.close();
}

QTEST_GUILESS_MAIN(TestWin32SerialLink)
#include "tst_win32_serial_link.moc"
