// SPDX-License-Identifier: MIT
#include "line_speed.h"

#include <QTest>

namespace
{

// The STK500 sync request avrdude opens with, a poll, and bytes whose bit patterns differ most.
const QByteArray kSync("\x30\x20", 2);
const QByteArray kPatterns("\x00\xff\x55\xaa\x31\x80\x01\x7f\xfe", 9);
// The ATmega328P's rates at 16 MHz: the firmware's U2X=1 UBRR=34, Optiboot's U2X=1 UBRR=16.
constexpr double kFirmwareBaud = 16e6 / (8 * 35);
constexpr double kBootLoaderBaud = 16e6 / (8 * 17);

} // namespace

class TestLineSpeed : public QObject
{
    Q_OBJECT
private slots:
    void closeRatesKeepTheBytes_data();
    void closeRatesKeepTheBytes();
    void distantRatesChangeTheBytes_data();
    void distantRatesChangeTheBytes();
    void termiosSpeeds_data();
    void termiosSpeeds();
};

void TestLineSpeed::closeRatesKeepTheBytes_data()
{
    QTest::addColumn<double>("sender");
    QTest::addColumn<double>("receiver");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("the same rate") << 57600.0 << 57600.0 << kPatterns;
    QTest::newRow("host at 57600, firmware -0.79 %") << 57600.0 << kFirmwareBaud << kPatterns;
    QTest::newRow("firmware to a host at 57600") << kFirmwareBaud << 57600.0 << kPatterns;
    QTest::newRow("avrdude at 115200, Optiboot +2.12 %")
        << 115200.0 << kBootLoaderBaud << kSync + kPatterns;
    QTest::newRow("Optiboot to avrdude at 115200") << kBootLoaderBaud << 115200.0 << kPatterns;
    QTest::newRow("every byte value") << 9600.0 << 9600.0 * 1.03 << [] {
        QByteArray all;
        for (int value = 0; value < 256; ++value)
            all.append(char(value));
        return all;
    }();
    QTest::newRow("nothing") << 57600.0 << 115200.0 << QByteArray();
}

void TestLineSpeed::closeRatesKeepTheBytes()
{
    QFETCH(double, sender);
    QFETCH(double, receiver);
    QFETCH(QByteArray, bytes);
    QCOMPARE(reframe(bytes, sender, receiver), bytes);
}

void TestLineSpeed::distantRatesChangeTheBytes_data()
{
    QTest::addColumn<double>("sender");
    QTest::addColumn<double>("receiver");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("received");
    // Worked out by hand from the bit times: a poll at 57600 read by Optiboot's receiver at
    // twice the rate gives two frames, the second starting inside the first.
    QTest::newRow("a poll at 57600 into the boot loader")
        << 57600.0 << kBootLoaderBaud << QByteArray("1") << QByteArray("\x06\xf8", 2);
    // The other way round, each receiver bit spans two sender bits: avrdude's sync request at
    // 115200 read by the firmware at 57142.9 is one frame made of every other bit of both.
    QTest::newRow("avrdude's sync at 115200 into the firmware")
        << 115200.0 << kFirmwareBaud << kSync << QByteArray("\x0a");
    // A receiver far slower than the sender takes the whole byte for its start bit and reads
    // the idle line after it.
    QTest::newRow("0x00 at 115200 read at 9600")
        << 115200.0 << 9600.0 << QByteArray(1, '\0') << QByteArray("\xff");
    // 8 % apart is past what a receiver takes: the later bits are read one place off.
    QTest::newRow("0x0F 8 % too fast")
        << 57600.0 * 1.08 << 57600.0 << QByteArray("\x0f") << QByteArray("\x8f");
    QTest::newRow("0x55 8 % too fast")
        << 57600.0 * 1.08 << 57600.0 << QByteArray("\x55") << QByteArray("\xb5");
    // Too slow, 0x00's stop bit is read low: a framing error, and the byte kept as it is.
    QTest::newRow("0x00 8 % too slow")
        << 57600.0 << 57600.0 * 1.08 << QByteArray(1, '\0') << QByteArray(1, '\0');
    QTest::newRow("no rate at the sender") << 0.0 << 57600.0 << kSync << QByteArray();
    QTest::newRow("no rate at the receiver") << 57600.0 << 0.0 << kSync << QByteArray();
}

void TestLineSpeed::distantRatesChangeTheBytes()
{
    QFETCH(double, sender);
    QFETCH(double, receiver);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, received);
    QCOMPARE(reframe(bytes, sender, receiver).toHex(' '), received.toHex(' '));
}

void TestLineSpeed::termiosSpeeds_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<uint>("baud");
    QTest::newRow("B57600") << int(B57600) << 57600u;
    QTest::newRow("B115200") << int(B115200) << 115200u;
    QTest::newRow("B38400, a pseudo-terminal's default") << int(B38400) << 38400u;
    QTest::newRow("B9600") << int(B9600) << 9600u;
    QTest::newRow("B0: hung up") << int(B0) << 0u;
    QTest::newRow("B2000000, past what an adapter runs at") << int(B2000000) << 0u;
}

void TestLineSpeed::termiosSpeeds()
{
    QFETCH(int, speed);
    QFETCH(uint, baud);
    QCOMPARE(termiosBaud(speed_t(speed)), baud);
}

QTEST_GUILESS_MAIN(TestLineSpeed)
#include "tst_line_speed.moc"
