// SPDX-License-Identifier: MIT
// The benchmark's USB bridge between a device and the tool: every byte passed on, in order, the
// device's bytes gathered into at most one write a millisecond, the tool's passed straight on.
#include "monotonic_clock.h"
#include "pty_pair.h"
#include "usb_bridge.h"

#include <QFile>
#include <QTest>

#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace
{
int openAsTheTool(const QString& port)
{
    const int fd =
        ::open(QFile::encodeName(port).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios t{};
    if (fd >= 0 && ::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
    return fd;
}

struct Received {
    QByteArray bytes;
    int reads = 0;
    qint64 lastUs = 0;
};

// Reads fd until `count` bytes are in or 5 s have gone by.
Received readUntil(int fd, qsizetype count)
{
    Received r;
    const qint64 deadline = monotonicUs() + 5000000;
    while (r.bytes.size() < count && monotonicUs() < deadline) {
        pollfd in{fd, POLLIN, 0};
        if (::poll(&in, 1, 50) <= 0)
            continue;
        char chunk[256];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            r.bytes.append(chunk, n);
            ++r.reads;
            r.lastUs = monotonicUs();
        }
    }
    return r;
}
} // namespace

class TestUsbBridge : public QObject
{
    Q_OBJECT
private slots:
    void deviceBytesGoOnInFrames_data();
    void deviceBytesGoOnInFrames();
    void toolBytesGoStraightOn();
};

void TestUsbBridge::deviceBytesGoOnInFrames_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("gapUs");
    // 57600 baud, 10 bits a byte: one every 174 us, as a board's UART sends its frame.
    QTest::newRow("a frame at the UART's pace") << 50 << 174;
    QTest::newRow("a burst") << 200 << 0;
}

void TestUsbBridge::deviceBytesGoOnInFrames()
{
    QFETCH(int, count);
    QFETCH(int, gapUs);
    PtyPair device;
    QVERIFY2(device.open(), qPrintable(device.errorString()));
    UsbBridge bridge;
    QVERIFY2(bridge.start(device.devicePath()), qPrintable(bridge.error()));
    const int tool = openAsTheTool(bridge.port());
    QVERIFY(tool >= 0);

    QByteArray sent;
    for (int i = 0; i < count; ++i)
        sent.append(char(i * 7 + 1));
    // The device sends while the tool reads, as the two do on a line.
    const qint64 firstUs = monotonicUs();
    int written = 0;
    std::thread sender([&] {
        for (const char byte : std::as_const(sent)) {
            written += int(::write(device.masterFd(), &byte, 1));
            if (gapUs > 0)
                ::usleep(useconds_t(gapUs));
        }
    });
    const Received got = readUntil(tool, sent.size());
    sender.join();
    ::close(tool);
    QCOMPARE(written, count);
    QCOMPARE(got.bytes.toHex(' '), sent.toHex(' '));
    // At most one write a millisecond, however late either side is woken: a late bridge or a
    // late reader only makes fewer pieces.
    const qint64 ms = (got.lastUs - firstUs) / 1000;
    QVERIFY2(got.reads <= ms + 2,
             qPrintable(QStringLiteral("%1 pieces in %2 ms").arg(got.reads).arg(ms)));
}

void TestUsbBridge::toolBytesGoStraightOn()
{
    PtyPair device;
    QVERIFY2(device.open(), qPrintable(device.errorString()));
    UsbBridge bridge;
    QVERIFY2(bridge.start(device.devicePath()), qPrintable(bridge.error()));
    const int tool = openAsTheTool(bridge.port());
    QVERIFY(tool >= 0);
    const QByteArray request = QByteArray::fromHex("50 31 54 07");
    QCOMPARE(::write(tool, request.constData(), size_t(request.size())), ssize_t(request.size()));
    const Received got = readUntil(device.masterFd(), request.size());
    ::close(tool);
    QCOMPARE(got.bytes.toHex(' '), request.toHex(' '));
}

QTEST_APPLESS_MAIN(TestUsbBridge)
#include "tst_usb_bridge.moc"
