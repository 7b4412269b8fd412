// SPDX-License-Identifier: MIT
#include "bus_check.h"

#include <QTest>

namespace
{

// SPCR: SPE, MSTR, DORD, CPOL, CPHA and a divider of 128, as the firmware sets it.
constexpr std::uint8_t kFirmwareSpcr = 0x7f;
constexpr std::uint8_t kCpha = 1u << 2;
constexpr std::uint8_t kCpol = 1u << 3;
constexpr std::uint8_t kDord = 1u << 5;
constexpr std::uint8_t kMstr = 1u << 4;
constexpr std::uint8_t kSpr = 0x03;
constexpr std::uint8_t kSpi2x = 0x01;

constexpr std::uint8_t kU2x = 1u << 1;
constexpr std::uint8_t kReceiverAndSender = 0x98; // RXCIE0, RXEN0, TXEN0
constexpr std::uint8_t k8N1 = 0x06;

constexpr std::uint32_t k16MHz = 16000000;
constexpr std::uint32_t k8MHz = 8000000;

} // namespace

class TestBusCheck : public QObject
{
    Q_OBJECT
private slots:
    void spi_data();
    void spi();
    void busClocks_data();
    void busClocks();
    void uart_data();
    void uart();
};

void TestBusCheck::spi_data()
{
    QTest::addColumn<quint8>("spcr");
    QTest::addColumn<quint8>("spsr");
    QTest::addColumn<quint32>("cpuHz");
    QTest::addColumn<QString>("fault"); // a part of the reason; empty: the settings hold

    QTest::newRow("the firmware's: mode 3, LSB first, 125 kHz")
        << kFirmwareSpcr << quint8(0) << k16MHz << QString();
    QTest::newRow("mode 2: CPHA cleared") << quint8(kFirmwareSpcr & ~kCpha) << quint8(0) << k16MHz
                                          << QStringLiteral("mode 2 (CPOL 1, CPHA 0)");
    QTest::newRow("mode 1: CPOL cleared") << quint8(kFirmwareSpcr & ~kCpol) << quint8(0) << k16MHz
                                          << QStringLiteral("mode 1 (CPOL 0, CPHA 1)");
    QTest::newRow("mode 0") << quint8(kFirmwareSpcr & ~(kCpol | kCpha)) << quint8(0) << k16MHz
                            << QStringLiteral("mode 0");
    QTest::newRow("MSB first: DORD cleared") << quint8(kFirmwareSpcr & ~kDord) << quint8(0)
                                             << k16MHz << QStringLiteral("most significant bit");
    QTest::newRow("slave") << quint8(kFirmwareSpcr & ~kMstr) << quint8(0) << k16MHz
                           << QStringLiteral("not enabled as master");
    QTest::newRow("/64: 250 kHz") << quint8((kFirmwareSpcr & ~kSpr) | 0x02) << quint8(0) << k16MHz
                                  << QString();
    QTest::newRow("/32 with SPI2X: exactly 500 kHz")
        << quint8((kFirmwareSpcr & ~kSpr) | 0x02) << kSpi2x << k16MHz << QString();
    QTest::newRow("/16: 1 MHz") << quint8((kFirmwareSpcr & ~kSpr) | 0x01) << quint8(0) << k16MHz
                                << QStringLiteral("1 MHz (16 MHz / 16)");
    QTest::newRow("/4: 4 MHz") << quint8(kFirmwareSpcr & ~kSpr) << quint8(0) << k16MHz
                               << QStringLiteral("4 MHz (16 MHz / 4)");
    QTest::newRow("/16 on an 8 MHz board: 500 kHz")
        << quint8((kFirmwareSpcr & ~kSpr) | 0x01) << quint8(0) << k8MHz << QString();
    QTest::newRow("/8 with SPI2X on an 8 MHz board: 1 MHz")
        << quint8((kFirmwareSpcr & ~kSpr) | 0x01) << kSpi2x << k8MHz
        << QStringLiteral("1 MHz (8 MHz / 8)");
}

void TestBusCheck::spi()
{
    QFETCH(quint8, spcr);
    QFETCH(quint8, spsr);
    QFETCH(quint32, cpuHz);
    QFETCH(QString, fault);
    const QString reason = spiFault({spcr, spsr}, cpuHz);
    if (fault.isEmpty())
        QCOMPARE(reason, QString());
    else
        QVERIFY2(reason.contains(fault), qPrintable(reason));
}

// The four bus clocks a host can choose, as the firmware sets them, and what the pad is told.
void TestBusCheck::busClocks_data()
{
    QTest::addColumn<quint8>("spcr");
    QTest::addColumn<quint8>("spsr");
    QTest::addColumn<quint32>("cpuHz");
    QTest::addColumn<quint32>("clockHz");

    const quint8 base = kFirmwareSpcr & ~kSpr;
    QTest::newRow("16 MHz / 128: 125 kHz")
        << quint8(base | 0x03) << quint8(0) << k16MHz << quint32(125000);
    QTest::newRow("16 MHz / 64: 250 kHz")
        << quint8(base | 0x02) << quint8(0) << k16MHz << quint32(250000);
    QTest::newRow("16 MHz / 32: 500 kHz")
        << quint8(base | 0x02) << kSpi2x << k16MHz << quint32(500000);
    QTest::newRow("8 MHz / 128: 62.5 kHz")
        << quint8(base | 0x03) << quint8(0) << k8MHz << quint32(62500);
    QTest::newRow("8 MHz / 64: 125 kHz")
        << quint8(base | 0x02) << quint8(0) << k8MHz << quint32(125000);
    QTest::newRow("8 MHz / 16: 500 kHz")
        << quint8(base | 0x01) << quint8(0) << k8MHz << quint32(500000);
    QTest::newRow("SPI2X with /128 is /64")
        << quint8(base | 0x03) << kSpi2x << k16MHz << quint32(250000);
}

void TestBusCheck::busClocks()
{
    QFETCH(quint8, spcr);
    QFETCH(quint8, spsr);
    QFETCH(quint32, cpuHz);
    QFETCH(quint32, clockHz);
    QCOMPARE(spiClockHz({spcr, spsr}, cpuHz), clockHz);
    QCOMPARE(spiFault({spcr, spsr}, cpuHz), QString());
}

void TestBusCheck::uart_data()
{
    QTest::addColumn<quint8>("ucsrA");
    QTest::addColumn<quint8>("ucsrC");
    QTest::addColumn<quint16>("ubrr");
    QTest::addColumn<quint32>("cpuHz");
    QTest::addColumn<QString>("fault");

    QTest::newRow("16 MHz, U2X, UBRR 34: -0.79 %")
        << kU2x << k8N1 << quint16(34) << k16MHz << QString();
    QTest::newRow("16 MHz, UBRR 16: +2.12 %")
        << quint8(0) << k8N1 << quint16(16) << k16MHz << QString();
    QTest::newRow("8 MHz, U2X, UBRR 16: +2.12 %")
        << kU2x << k8N1 << quint16(16) << k8MHz << QString();
    QTest::newRow("built for 8 MHz, on 16 MHz: twice the rate")
        << kU2x << k8N1 << quint16(16) << k16MHz
        << QStringLiteral("UART0 runs at 117647.1 baud (U2X 1, UBRR 16 at 16 MHz), 104.25 % off");
    QTest::newRow("built for 16 MHz, on 8 MHz: half the rate")
        << kU2x << k8N1 << quint16(34) << k8MHz << QStringLiteral("28571.4 baud");
    QTest::newRow("U2X left out: half the rate")
        << quint8(0) << k8N1 << quint16(34) << k16MHz << QStringLiteral("-50.40 % off");
    QTest::newRow("one step slow: -3.55 %")
        << kU2x << k8N1 << quint16(35) << k16MHz << QStringLiteral("-3.55 % off");
    QTest::newRow("8 MHz without U2X, UBRR 8: -3.55 %")
        << quint8(0) << k8N1 << quint16(8) << k8MHz << QStringLiteral("-3.55 % off");
    QTest::newRow("7 data bits") << kU2x << quint8(0x04) << quint16(34) << k16MHz
                                 << QStringLiteral("not set to 8 data bits");
    QTest::newRow("even parity") << kU2x << quint8(0x26) << quint16(34) << k16MHz
                                 << QStringLiteral("no parity");
    QTest::newRow("2 stop bits") << kU2x << quint8(0x0e) << quint16(34) << k16MHz
                                 << QStringLiteral("1 stop bit");
    QTest::newRow("synchronous") << kU2x << quint8(0x46) << quint16(34) << k16MHz
                                 << QStringLiteral("asynchronous");
}

void TestBusCheck::uart()
{
    QFETCH(quint8, ucsrA);
    QFETCH(quint8, ucsrC);
    QFETCH(quint16, ubrr);
    QFETCH(quint32, cpuHz);
    QFETCH(QString, fault);
    const QString reason = uartFault({ucsrA, kReceiverAndSender, ucsrC, ubrr}, cpuHz);
    if (fault.isEmpty())
        QCOMPARE(reason, QString());
    else
        QVERIFY2(reason.contains(fault), qPrintable(reason));
}

QTEST_GUILESS_MAIN(TestBusCheck)
#include "tst_bus_check.moc"
