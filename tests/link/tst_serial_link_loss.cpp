// SPDX-License-Identifier: MIT
#include "ecomport.h"
#include "pty_drain.h"
#include "pty_pair.h"
#include "serial_link.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

double processCpuSeconds()
{
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// A loss as the link reports it: the read's reason and the hang-up's number.
QString lossOf(const QSignalSpy& spy, int i)
{
    return spy.at(i).at(0).value<LineLoss>().message();
}

const QString LostMessage =
    QStringLiteral("ReadFile function failed (win error code: %1)").arg(EIO);

} // namespace

// The port is announced under a stable name, a symlink, the way a replugged adapter comes back
// under the same name while its device node is new.
class TestSerialLinkLoss : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void hangUpLosesDeviceOnceWithoutSpinning();
    void replugIsReopenedByNextWrite();
    void hangUpNoticedByWrite();
    void vanishingWhileMutedIsMetByTheNextPoll();
    void closeEndsLostState();
    void secondReaderIsNoLoss();
    void onlyANameMadeAnewIsReopened_data();
    void onlyANameMadeAnewIsReopened();

private:
    void announce(const PtyPair& device);
    void withdraw();

    QTemporaryDir* dir = nullptr;
    QString name;
    PtyPair* pty = nullptr;
    SerialLink* link = nullptr;
};

void TestSerialLinkLoss::init()
{
    dir = new QTemporaryDir;
    QVERIFY(dir->isValid());
    name = dir->filePath(QStringLiteral("pad"));
    pty = new PtyPair;
    QVERIFY2(pty->open(), qPrintable(pty->errorString()));
    announce(*pty);
    link = new SerialLink;
    link->setPort(name);
    link->open();
}

void TestSerialLinkLoss::cleanup()
{
    delete link;
    delete pty;
    delete dir;
    link = nullptr;
    pty = nullptr;
    dir = nullptr;
}

void TestSerialLinkLoss::announce(const PtyPair& device)
{
    QFile::remove(name);
    QVERIFY(QFile::link(device.devicePath(), name));
}

void TestSerialLinkLoss::withdraw()
{
    QVERIFY(QFile::remove(name));
}

void TestSerialLinkLoss::hangUpLosesDeviceOnceWithoutSpinning()
{
    QSignalSpy lostSpy(link, &SerialLink::deviceLost);
    pty->close();
    QTRY_COMPARE_WITH_TIMEOUT(lostSpy.count(), 1, 5000);
    QCOMPARE(lossOf(lostSpy, 0), LostMessage);
    QVERIFY(link->lost());
    QVERIFY(!link->connected());

    const double before = processCpuSeconds();
    QTest::qWait(1000);
    const double spent = processCpuSeconds() - before;
    QVERIFY2(spent < 0.2, qPrintable(QStringLiteral("%1 s of CPU while idle").arg(spent)));
    QCOMPARE(lostSpy.count(), 1);
}

void TestSerialLinkLoss::replugIsReopenedByNextWrite()
{
    QSignalSpy lostSpy(link, &SerialLink::deviceLost);
    pty->close();
    withdraw();
    QTRY_COMPARE_WITH_TIMEOUT(lostSpy.count(), 1, 5000);

    for (int i = 0; i < 3; ++i) {
        try {
            QCOMPARE(link->write(QByteArray(1, '1')), qint64(0));
        } catch (const EComPort& e) {
            QFAIL(e.what());
        }
        QVERIFY(link->lost());
        QVERIFY(!link->connected());
    }

    PtyPair replugged;
    QVERIFY2(replugged.open(), qPrintable(replugged.errorString()));
    announce(replugged);

    QCOMPARE(link->write(QByteArray(1, '\0')), qint64(1));
    QVERIFY(!link->lost());
    QVERIFY(link->connected());
    QByteArray atDevice;
    QTRY_COMPARE_WITH_TIMEOUT(atDevice += drainMaster(replugged.masterFd()), QByteArray(1, '\0'),
                              5000);

    QSignalSpy rxSpy(link, &SerialLink::rxChar);
    QCOMPARE(::write(replugged.masterFd(), "\xff\x00", 2), ssize_t(2));
    QTRY_VERIFY_WITH_TIMEOUT(!rxSpy.isEmpty() && rxSpy.last().at(0).toInt() == 2, 5000);
    QCOMPARE(link->readStr(8), QByteArray("\xff\x00", 2));
    QCOMPARE(lostSpy.count(), 1);
}

void TestSerialLinkLoss::hangUpNoticedByWrite()
{
    QSignalSpy lostSpy(link, &SerialLink::deviceLost);
    pty->close();
    withdraw();
    // No event loop has run since the hang-up: the write is the first to meet it.
    QCOMPARE(link->write(QByteArray(1, '1')), qint64(0));
    QVERIFY(link->lost());
    QCOMPARE(lostSpy.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(lostSpy.count(), 1, 5000);
    QCOMPARE(lossOf(lostSpy, 0), LostMessage);
    QTest::qWait(100);
    QCOMPARE(lostSpy.count(), 1);
}

// After a poll's answer the line is left unread, so nothing watches it when the adapter is
// pulled: the next poll (discard, then write) must meet the loss, and a replugged adapter must
// be read again.
void TestSerialLinkLoss::vanishingWhileMutedIsMetByTheNextPoll()
{
    QSignalSpy lostSpy(link, &SerialLink::deviceLost);
    QSignalSpy rxSpy(link, &SerialLink::rxChar);
    link->muteUntilDiscard();
    QCOMPARE(::write(pty->masterFd(), "noise", 5), ssize_t(5));
    pty->close();
    withdraw();
    QTest::qWait(200);
    QVERIFY(rxSpy.isEmpty());

    link->discardWaiting();
    QCOMPARE(link->write(QByteArray(1, '1')), qint64(0));
    QVERIFY(link->lost());
    QTRY_COMPARE_WITH_TIMEOUT(lostSpy.count(), 1, 5000);
    QCOMPARE(lossOf(lostSpy, 0), LostMessage);

    PtyPair replugged;
    QVERIFY2(replugged.open(), qPrintable(replugged.errorString()));
    announce(replugged);
    link->discardWaiting();
    QCOMPARE(link->write(QByteArray(1, '1')), qint64(1));
    QVERIFY(link->connected());
    QCOMPARE(::write(replugged.masterFd(), "a", 1), ssize_t(1));
    QTRY_VERIFY_WITH_TIMEOUT(!rxSpy.isEmpty(), 5000);
    QCOMPARE(link->readStr(8), QByteArray("a"));
    QCOMPARE(lostSpy.count(), 1);
}

// A terminal program or a modem prober that opens the port while we hold it takes some of the
// bytes: the line told us they were there, and by the time we read them they are gone. The device
// is still there.
void TestSerialLinkLoss::secondReaderIsNoLoss()
{
    QSignalSpy lostSpy(link, &SerialLink::deviceLost);
    QSignalSpy rxSpy(link, &SerialLink::rxChar);
    std::atomic<bool> stop{false};
    std::atomic<int> taken{0};
    const QByteArray path = QFile::encodeName(pty->devicePath());
    const int other = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(other >= 0);
    std::thread reader([&] {
        char buf[64];
        while (!stop) {
            pollfd pfd{other, POLLIN, 0};
            if (::poll(&pfd, 1, 1) > 0) {
                const ssize_t n = ::read(other, buf, sizeof buf);
                if (n > 0)
                    taken += int(n);
            }
        }
    });
    // No test macro returns while the reader runs.
    bool written = true;
    for (int i = 0; i < 400 && written && lostSpy.isEmpty(); ++i) {
        written = ::write(pty->masterFd(), "x", 1) == 1;
        QTest::qWait(2);
    }
    stop = true;
    reader.join();
    ::close(other);
    QVERIFY(written);
    QVERIFY2(taken > 0, "the second reader took nothing: the race was not run");
    QVERIFY2(lostSpy.isEmpty(), qPrintable(lostSpy.isEmpty() ? QString() : lossOf(lostSpy, 0)));
    QVERIFY(link->connected());
    QVERIFY(!link->lost());

    link->readStr(1024);
    rxSpy.clear();
    QCOMPARE(::write(pty->masterFd(), "y", 1), ssize_t(1));
    QTRY_VERIFY_WITH_TIMEOUT(!rxSpy.isEmpty(), 2000);
    QCOMPARE(link->readStr(1024), QByteArray("y"));
}

void TestSerialLinkLoss::closeEndsLostState()
{
    QSignalSpy lostSpy(link, &SerialLink::deviceLost);
    pty->close();
    QTRY_VERIFY_WITH_TIMEOUT(link->lost(), 5000);
    link->close();
    QVERIFY(!link->lost());
    QVERIFY(!link->connected());

    // Closed by its owner the link no longer reopens on its own.
    PtyPair replugged;
    QVERIFY2(replugged.open(), qPrintable(replugged.errorString()));
    announce(replugged);
    try {
        link->write(QByteArray(1, '1'));
        QFAIL("write on a closed link must raise");
    } catch (const EComPort& e) {
        QCOMPARE(e.reason(), std::string(ComPortReason::Write));
        QCOMPARE(e.code(), EBADF);
    }
    QVERIFY(!link->connected());

    link->open();
    QVERIFY(link->connected());
    QCOMPARE(link->write(QByteArray(1, '1')), qint64(1));
    QByteArray atDevice;
    QTRY_COMPARE_WITH_TIMEOUT(atDevice += drainMaster(replugged.masterFd()), QByteArray(1, '1'),
                              5000);
    // The loss is still reported after the owner closed the link.
    QTRY_COMPARE_WITH_TIMEOUT(lostSpy.count(), 1, 5000);
}

void TestSerialLinkLoss::onlyANameMadeAnewIsReopened_data()
{
    QTest::addColumn<bool>("direct");
    QTest::addColumn<bool>("announcedAgain");
    QTest::addColumn<bool>("reopened");
    QTest::newRow("a link left in place") << false << false << false;
    QTest::newRow("a pseudo-terminal named directly") << true << false << false;
    QTest::newRow("a link made anew to the same number") << false << true << true;
}

// The lost terminal's number is handed to the next program that asks for a pseudo-terminal; its
// new terminal may only be taken up when its name was announced anew.
void TestSerialLinkLoss::onlyANameMadeAnewIsReopened()
{
    QFETCH(bool, direct);
    QFETCH(bool, announcedAgain);
    QFETCH(bool, reopened);
    const QString number = pty->devicePath();
    if (direct) {
        link->close();
        link->setPort(number);
        link->open();
    }
    QSignalSpy lostSpy(link, &SerialLink::deviceLost);
    pty->close();
    QTRY_COMPARE_WITH_TIMEOUT(lostSpy.count(), 1, 5000);

    // Other tests take terminals too: ask until the lost number comes round again.
    std::vector<std::unique_ptr<PtyPair>> others;
    PtyPair* reused = nullptr;
    for (int i = 0; i < 256 && !reused; ++i) {
        auto other = std::make_unique<PtyPair>();
        QVERIFY2(other->open(), qPrintable(other->errorString()));
        if (other->devicePath() == number)
            reused = other.get();
        others.push_back(std::move(other));
    }
    if (!reused)
        QSKIP("the lost terminal's number was not handed out again");
    if (announcedAgain)
        announce(*reused);

    qint64 written = 0;
    for (int i = 0; i < 3; ++i) {
        written += link->write(QByteArray(1, '1'));
        QTest::qWait(20);
    }
    QCOMPARE(link->connected(), reopened);
    QCOMPARE(link->lost(), !reopened);
    QCOMPARE(written, reopened ? qint64(3) : qint64(0));
    QByteArray atDevice;
    if (reopened)
        QTRY_COMPARE_WITH_TIMEOUT(atDevice += drainMaster(reused->masterFd()), QByteArray("111"),
                                  5000);
    else
        QCOMPARE(drainMaster(reused->masterFd()), QByteArray());
    QCOMPARE(lostSpy.count(), 1);
}

QTEST_GUILESS_MAIN(TestSerialLinkLoss)
#include "tst_serial_link_loss.moc"
