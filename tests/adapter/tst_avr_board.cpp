// SPDX-License-Identifier: MIT
#include "avr_board.h"
#include "pad_model.h"
#include "sim_options.h"

#include <QTest>

// The simulated board on its own, as the adapter simulator drives it, against the built firmware.
class TestAvrBoard : public QObject
{
    Q_OBJECT
private slots:
    void resetMidTransactionIsNoFirmwareFault_data();
    void resetMidTransactionIsNoFirmwareFault();
};

void TestAvrBoard::resetMidTransactionIsNoFirmwareFault_data()
{
    QTest::addColumn<int>("bytesBeforeReset");
    // The firmware configures the pad as it starts: the first transactions are a poll and the
    // configuration's; a port opened then resets the chip in the middle of one.
    QTest::newRow("the first poll, after the ID") << 2;
    QTest::newRow("the first poll, after 0x5A") << 3;
    QTest::newRow("the first poll, in its data") << 4;
    QTest::newRow("the configuration, in its data") << 14;
}

void TestAvrBoard::resetMidTransactionIsNoFirmwareFault()
{
    QFETCH(int, bytesBeforeReset);
    PadModel pad(defaultReport());
    AvrBoard board(pad);
    QVERIFY2(board.load(QStringLiteral(PSXPAD_ADAPTER_ELF)), qPrintable(board.errorString()));

    int busBytes = 0;
    bool selected = false;
    board.onBusByte = [&](std::uint8_t, std::uint8_t) {
        ++busBytes;
    };
    board.onAttention = [&](bool on, std::uint64_t) {
        selected = on;
    };
    const std::uint64_t step = board.usToCycles(5);
    const std::uint64_t limit = board.usToCycles(200000);
    while (busBytes < bytesBeforeReset && board.cycle() < limit)
        QVERIFY2(board.runUntil(board.cycle() + step), qPrintable(board.stopReason()));
    QCOMPARE(busBytes, bytesBeforeReset);
    QVERIFY2(selected, "the reset is to come while ATT is low");

    // The chip restarts and its firmware raises ATT, as the port's opening does on an Uno.
    board.resetFromPin();
    const int before = busBytes;
    QVERIFY2(board.runUntil(board.cycle() + board.usToCycles(50000)),
             qPrintable(board.stopReason()));
    QVERIFY2(busBytes > before + 9, "the firmware configures the pad again after the reset");
    QCOMPARE(board.stopReason(), QString());
}

QTEST_GUILESS_MAIN(TestAvrBoard)
#include "tst_avr_board.moc"
