// SPDX-License-Identifier: MIT
#include "adapter_answers.h"
#include "bus_capture.h"
#include "capture_table.h"
#include "capture_vcd.h"

#include <QTest>

#include <map>

namespace
{

// An analogue pad's poll: the address, ID 0x73, 0x5A and two data bytes, as a 125 kHz board
// records it; the last byte unacknowledged.
BusCapture analoguePoll(BusClock clock = BusClock::Khz125)
{
    BusCapture capture;
    capture.clock = clock;
    capture.attLowUs = 700;
    capture.bytes = {{0x01, 0xff, 14, 0},
                     {0x42, 0x73, 147, 3},
                     {0x00, 0x5a, 281, 12},
                     {0x00, 0xfe, 416, 0},
                     {0x00, 0xfd, 547, std::nullopt}};
    return capture;
}

AdapterFrame frameOf(const QByteArray& payload)
{
    return {REQ_CAPTURE, payload};
}

// The dump read back as a pad would: at each rising edge of CLK while ATT is low, one bit of CMD
// and DATA, least significant first; a byte every 8 edges. Also each ACK fall's time after the
// byte's last rising edge, in the file's counts.
struct ReadBack {
    QList<QPair<std::uint8_t, std::uint8_t>> bytes; // CMD, DATA
    QList<qint64> ackAfterLastEdge;
};

ReadBack readBack(const QByteArray& vcd)
{
    ReadBack back;
    std::map<char, int> value{{'a', 1}, {'c', 1}, {'m', 1}, {'d', 1}, {'k', 1}};
    const qsizetype body = vcd.indexOf("$enddefinitions");
    qint64 now = 0;
    qint64 lastRise = 0;
    int bit = 0;
    int command = 0;
    int data = 0;
    for (const QByteArray& line : vcd.mid(body).split('\n')) {
        if (line.startsWith('#')) {
            now = line.mid(1).toLongLong();
            continue;
        }
        if (line.size() != 2 || (line[0] != '0' && line[0] != '1'))
            continue;
        const char code = line[1];
        const int v = line[0] - '0';
        const bool rising = code == 'c' && value['c'] == 0 && v == 1;
        const bool ackFalls = code == 'k' && value['k'] == 1 && v == 0;
        value[code] = v;
        if (ackFalls)
            back.ackAfterLastEdge << now - lastRise;
        if (!rising || value['a'] != 0)
            continue;
        lastRise = now;
        command |= value['m'] << bit;
        data |= value['d'] << bit;
        if (++bit == 8) {
            back.bytes.append({std::uint8_t(command), std::uint8_t(data)});
            bit = command = data = 0;
        }
    }
    return back;
}

} // namespace

class TestBusCapture : public QObject
{
    Q_OBJECT
private slots:
    void recordRoundTrips();
    void damagedRecordsAreRefused_data();
    void damagedRecordsAreRefused();
    void dumpCarriesTheBytes_data();
    void dumpCarriesTheBytes();
    void tableNamesTheFault();
};

void TestBusCapture::recordRoundTrips()
{
    const BusCapture capture = analoguePoll();
    const QByteArray payload = capturePayload(capture);
    QCOMPARE(payload.size(), CAPTURE_HEADER_SIZE + 5 * CAPTURE_BYTE_SIZE);
    const auto decoded = decodeCapture(frameOf(payload));
    QVERIFY(decoded);
    QCOMPARE(*decoded, capture);
    // Little-endian times and the no-ACK mark, at the offsets the firmware writes them.
    QCOMPARE(std::uint8_t(payload[CAPTURE_AT_ATT_LOW]), std::uint8_t(700 & 0xff));
    QCOMPARE(std::uint8_t(payload[CAPTURE_AT_ATT_LOW + 1]), std::uint8_t(700 >> 8));
    QCOMPARE(
        std::uint8_t(payload[CAPTURE_HEADER_SIZE + 4 * CAPTURE_BYTE_SIZE + CAPTURE_BYTE_AT_ACK]),
        std::uint8_t(CAPTURE_NO_ACK));
}

void TestBusCapture::damagedRecordsAreRefused_data()
{
    QTest::addColumn<QByteArray>("payload");
    const QByteArray good = capturePayload(analoguePoll());
    QByteArray countTooHigh = good;
    countTooHigh[CAPTURE_AT_COUNT] = 6;
    QByteArray noClock = good;
    noClock[CAPTURE_AT_CLOCK] = kBusClockCount;
    QByteArray backwards = good;
    backwards[CAPTURE_HEADER_SIZE + CAPTURE_BYTE_SIZE + CAPTURE_BYTE_AT_START] =
        1; // byte 1 at 1 us
    backwards[CAPTURE_HEADER_SIZE + CAPTURE_BYTE_SIZE + CAPTURE_BYTE_AT_START + 1] = 0;
    QByteArray afterAtt = good;
    afterAtt[CAPTURE_AT_ATT_LOW] = 100; // ATT rose before the last byte started
    afterAtt[CAPTURE_AT_ATT_LOW + 1] = 0;
    QTest::newRow("count not the length's") << countTooHigh;
    QTest::newRow("no such clock") << noClock;
    QTest::newRow("a byte before the one before it") << backwards;
    QTest::newRow("a byte after ATT rose") << afterAtt;
    QTest::newRow("cut after two bytes") << good.left(CAPTURE_HEADER_SIZE + 2 * CAPTURE_BYTE_SIZE);
}

void TestBusCapture::damagedRecordsAreRefused()
{
    QFETCH(QByteArray, payload);
    QVERIFY(!decodeCapture(frameOf(payload)));
}

void TestBusCapture::dumpCarriesTheBytes_data()
{
    QTest::addColumn<BusClock>("clock");
    QTest::addColumn<QByteArray>("timescale");
    QTest::addColumn<qint64>("countsPerUs");
    QTest::newRow("62.5 kHz") << BusClock::Khz62_5 << QByteArray("1us") << qint64(1);
    QTest::newRow("125 kHz") << BusClock::Khz125 << QByteArray("1us") << qint64(1);
    QTest::newRow("250 kHz") << BusClock::Khz250 << QByteArray("100ns") << qint64(10);
    QTest::newRow("500 kHz") << BusClock::Khz500 << QByteArray("100ns") << qint64(10);
}

void TestBusCapture::dumpCarriesTheBytes()
{
    QFETCH(BusClock, clock);
    QFETCH(QByteArray, timescale);
    QFETCH(qint64, countsPerUs);
    const BusCapture capture = analoguePoll(clock);
    const QByteArray vcd = captureVcd({capture, capture});
    QVERIFY(vcd.contains("$timescale " + timescale + " $end"));
    for (const char* line : {"ATT", "CLK", "CMD", "DATA", "ACK"})
        QVERIFY2(vcd.contains(QByteArray(" ") + line + " $end"), line);

    const ReadBack back = readBack(vcd);
    QCOMPARE(back.bytes.size(), 2 * capture.bytes.size());
    for (qsizetype i = 0; i < back.bytes.size(); ++i) {
        const CapturedByte& sent = capture.bytes.at(i % capture.bytes.size());
        QCOMPARE(back.bytes.at(i).first, sent.command);
        QCOMPARE(back.bytes.at(i).second, sent.data);
    }
    // Each ACK half a clock period after the byte's last rising edge (the byte's end), plus its
    // recorded delay.
    const qint64 halfPeriodCounts = countsPerUs * 1000000 / busClockHz(clock) / 2;
    QList<qint64> expected;
    for (int round = 0; round < 2; ++round)
        for (const CapturedByte& byte : capture.bytes)
            if (byte.ackUs)
                expected << halfPeriodCounts + *byte.ackUs * countsPerUs;
    QCOMPARE(back.ackAfterLastEdge, expected);
}

void TestBusCapture::tableNamesTheFault()
{
    BusCapture drop;
    drop.busResult = kBusBad5A;
    drop.attLowUs = 400;
    drop.bytes = {{0x01, 0xff, 14, 0}, {0x42, 0x41, 147, 0}, {0x00, 0xff, 281, std::nullopt}};
    const QByteArray table = captureTable({analoguePoll(), drop});
    QVERIFY(table.contains("exchange 1: 125 kHz, ATT low 700 us, 5 bytes, ok\n"));
    QVERIFY(table.contains("exchange 2: 125 kHz, ATT low 400 us, 3 bytes, wrong 0x5A\n"));
    QVERIFY2(table.contains("     2  00   FF         281       -  should be 5A\n"),
             table.constData());
    QVERIFY2(table.contains("     2  00   5A         281      12\n"), table.constData());
}

QTEST_GUILESS_MAIN(TestBusCapture)
#include "tst_bus_capture.moc"
