// SPDX-License-Identifier: MIT
#include "ecomport.h"
#include "pty_drain.h"
#include "pty_pair.h"
#include "serial_link.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace
{

QByteArray allByteValues()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

} // namespace

class TestSerialLinkIo : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void bytesPassUnchanged_data();
    void bytesPassUnchanged();
    void readTakesAtMostCountWithoutWaiting();
    void notificationNeverRunsInsideWrite();
    void notificationSkippedWhenNothingWaits();
    void discardDropsWhatArrivedReadAheadOrNot();
    void mutedLineIsLeftUnreadUntilTheDiscard();
    void writeReturnsWhatWentOutByTheTimeOut();

private:
    PtyPair* pty = nullptr;
    SerialLink* link = nullptr;
};

void TestSerialLinkIo::init()
{
    pty = new PtyPair;
    QVERIFY2(pty->open(), qPrintable(pty->errorString()));
    link = new SerialLink;
    link->setPort(pty->devicePath());
    link->open();
}

void TestSerialLinkIo::cleanup()
{
    delete link;
    delete pty;
    link = nullptr;
    pty = nullptr;
}

void TestSerialLinkIo::discardDropsWhatArrivedReadAheadOrNot()
{
    QSignalSpy rxSpy(link, &SerialLink::rxChar);
    QCOMPARE(::write(pty->masterFd(), "ab", 2), ssize_t(2));
    QTRY_VERIFY_WITH_TIMEOUT(!rxSpy.isEmpty(), 2000); // read ahead by the link
    QCOMPARE(::write(pty->masterFd(), "cd", 2), ssize_t(2));
    // Waited for outside the event loop: still with the driver.
    pollfd arrived{pty->deviceFd(), POLLIN, 0};
    QCOMPARE(::poll(&arrived, 1, 2000), 1);

    link->discardWaiting();
    QCOMPARE(link->readStr(16), QByteArray());
    rxSpy.clear();
    QCOMPARE(::write(pty->masterFd(), "e", 1), ssize_t(1));
    QTRY_VERIFY_WITH_TIMEOUT(!rxSpy.isEmpty(), 2000);
    QCOMPARE(link->readStr(16), QByteArray("e"));
    QVERIFY(link->connected());
}

// A flooding device must not wake the program for every byte once the poll's answer is in: the
// bytes stay with the driver, not read ahead, and no notification comes for them.
void TestSerialLinkIo::mutedLineIsLeftUnreadUntilTheDiscard()
{
    QSignalSpy rxSpy(link, &SerialLink::rxChar);
    link->muteUntilDiscard();
    const QByteArray flood(64, 'x');
    QCOMPARE(::write(pty->masterFd(), flood.constData(), flood.size()), ssize_t(flood.size()));
    QTest::qWait(200);
    QVERIFY(rxSpy.isEmpty());
    int withDriver = 0;
    QCOMPARE(::ioctl(pty->deviceFd(), FIONREAD, &withDriver), 0);
    QVERIFY2(withDriver >= flood.size() - 1, qPrintable(QString::number(withDriver)));

    link->discardWaiting();
    QCOMPARE(link->readStr(128), QByteArray());
    QCOMPARE(::write(pty->masterFd(), "e", 1), ssize_t(1));
    QTRY_VERIFY_WITH_TIMEOUT(!rxSpy.isEmpty(), 2000);
    QCOMPARE(link->readStr(16), QByteArray("e"));
    QVERIFY(link->connected());
}

void TestSerialLinkIo::bytesPassUnchanged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("0x00") << QByteArray(1, '\0');
    QTest::newRow("0xFF") << QByteArray(1, '\xff');
    QTest::newRow("line and flow control characters")
        << QByteArray("\r\n\x11\x13\x03\x04\x1a\x7f", 8);
    QTest::newRow("all 256 values") << allByteValues();
    QTest::newRow("more than the read buffer") << allByteValues().repeated(12);
}

void TestSerialLinkIo::bytesPassUnchanged()
{
    QFETCH(QByteArray, bytes);

    QCOMPARE(link->write(bytes), qint64(bytes.size()));
    QByteArray atDevice;
    QTRY_COMPARE_WITH_TIMEOUT((atDevice += drainMaster(pty->masterFd())).size(), bytes.size(),
                              5000);
    QCOMPARE(atDevice, bytes);

    QByteArray received;
    bool countMatched = true;
    connect(link, &SerialLink::rxChar, this, [&](int count) {
        const QByteArray chunk = link->readStr(count);
        countMatched = countMatched && count >= 1 && chunk.size() == count;
        received += chunk;
    });
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::write(pty->masterFd(), bytes.constData() + sent, bytes.size() - sent);
        if (n > 0)
            sent += n;
        else
            QTest::qWait(1);
    }
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), bytes.size(), 5000);
    QCOMPARE(received, bytes);
    QVERIFY(countMatched);
}

void TestSerialLinkIo::readTakesAtMostCountWithoutWaiting()
{
    QSignalSpy spy(link, &SerialLink::rxChar);
    QCOMPARE(::write(pty->masterFd(), "0123456789", 10), ssize_t(10));
    QTRY_VERIFY_WITH_TIMEOUT(!spy.isEmpty() && spy.last().at(0).toInt() == 10, 5000);

    QCOMPARE(link->readStr(3), QByteArray("012"));
    QCOMPARE(link->readStr(100), QByteArray("3456789"));
    QCOMPARE(link->readStr(100), QByteArray());
    QCOMPARE(link->readStr(0), QByteArray());
}

void TestSerialLinkIo::notificationNeverRunsInsideWrite()
{
    bool inWrite = false;
    int insideWrite = 0;
    int delivered = 0;
    QByteArray received;
    connect(link, &SerialLink::rxChar, this, [&](int count) {
        ++delivered;
        if (inWrite)
            ++insideWrite;
        received += link->readStr(count);
        // A handler that writes must not be re-entered either.
        inWrite = true;
        link->write(QByteArray(1, 'a'));
        inWrite = false;
    });

    for (int i = 0; i < 5; ++i) {
        // The answer is already waiting when the write starts, so QSerialPort sees it while it
        // waits for the write to finish.
        QCOMPARE(::write(pty->masterFd(), "ABCDEFGH", 8), ssize_t(8));
        inWrite = true;
        QCOMPARE(link->write(QByteArray(1, '1')), qint64(1));
        inWrite = false;
    }
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 40, 5000);
    QVERIFY(delivered >= 1);
    QCOMPARE(insideWrite, 0);
}

void TestSerialLinkIo::notificationSkippedWhenNothingWaits()
{
    // Bytes met while the owner's handler is under way (here in an event loop of its own) wait
    // for the loop, and the owner may read them before that notification runs; it then has
    // nothing to report. One pass of the loop usually takes the bytes in and leaves the
    // notification pending; rounds where it ran first prove nothing.
    QSignalSpy spy(link, &SerialLink::rxChar);
    bool tested = false;
    for (int round = 0; round < 20 && !tested; ++round) {
        spy.clear();
        QByteArray first;
        QByteArray got;
        connect(
            link, &SerialLink::rxChar, this,
            [&] {
                first = link->readStr(8);
                QCOMPARE(::write(pty->masterFd(), "IJKLMNOP", 8), ssize_t(8));
                QDeadlineTimer deadline(5000);
                while (got.size() < 8 && spy.size() == 1 && !deadline.hasExpired()) {
                    QCoreApplication::processEvents();
                    if (spy.size() == 1)
                        got += link->readStr(8);
                }
            },
            Qt::SingleShotConnection);
        QCOMPARE(::write(pty->masterFd(), "ABCDEFGH", 8), ssize_t(8));
        QTRY_VERIFY_WITH_TIMEOUT(!spy.isEmpty(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT((first += link->readStr(8)).size(), 8, 5000);
        QCOMPARE(first, QByteArray("ABCDEFGH"));
        if (spy.size() > 1 || got.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT((got += link->readStr(8)).size(), 8, 5000);
            continue;
        }
        QTRY_COMPARE_WITH_TIMEOUT((got += link->readStr(8)).size(), 8, 5000);
        QCOMPARE(got, QByteArray("IJKLMNOP"));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 1);
        tested = true;
    }
    QVERIFY2(tested, "the notification always ran before the bytes could be read");
}

void TestSerialLinkIo::writeReturnsWhatWentOutByTheTimeOut()
{
    // A line whose output is suspended takes nothing until it is resumed.
    QCOMPARE(::tcflow(pty->deviceFd(), TCOOFF), 0);
    QCOMPARE(link->write(QByteArray("12", 2)), qint64(0));
    QVERIFY(link->connected());
    QCOMPARE(::tcflow(pty->deviceFd(), TCOON), 0);

    // What missed the time-out does not follow later.
    QCOMPARE(link->write(QByteArray(1, '3')), qint64(1));
    QByteArray atDevice;
    QTRY_COMPARE_WITH_TIMEOUT(atDevice += drainMaster(pty->masterFd()), QByteArray(1, '3'), 5000);
    QCoreApplication::processEvents();
    QCOMPARE(atDevice + drainMaster(pty->masterFd()), QByteArray(1, '3'));
}

QTEST_GUILESS_MAIN(TestSerialLinkIo)
#include "tst_serial_link_io.moc"
