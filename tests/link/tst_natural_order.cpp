// SPDX-License-Identifier: MIT
#include "natural_order.h"

#include <QTest>

#include <algorithm>
#include <random>

class TestNaturalOrder : public QObject
{
    Q_OBJECT
private slots:
    void pairs_data();
    void pairs();
    void sortsAPortListAsItIsRead_data();
    void sortsAPortListAsItIsRead();
    void isAStrictOrderEvenForNearTwins();
};

void TestNaturalOrder::pairs_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("one digit before two") << "COM2"
                                          << "COM10";
    QTest::newRow("same length by value") << "COM19"
                                          << "COM21";
    QTest::newRow("prefix first") << "COM"
                                  << "COM1";
    QTest::newRow("empty first") << ""
                                 << "COM1";
    QTest::newRow("letters before digits decide") << "COM9"
                                                  << "LPT1";
    QTest::newRow("case is no order of its own") << "com3"
                                                 << "COM4";
    QTest::newRow("numbers inside the name") << "ttyUSB2-port9"
                                             << "ttyUSB2-port10";
    QTest::newRow("leading zeros do not count") << "COM007"
                                                << "COM8";
    QTest::newRow("past 64 bits") << "COM18446744073709551615"
                                  << "COM18446744073709551616";
    QTest::newRow("longer number past 64 bits") << "COM99999999999999999999"
                                                << "COM100000000000000000000";
    QTest::newRow("second number decides") << "a1b2"
                                           << "a1b10";
}

void TestNaturalOrder::pairs()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QVERIFY(naturalLess(first, second));
    QVERIFY(!naturalLess(second, first));
}

void TestNaturalOrder::sortsAPortListAsItIsRead_data()
{
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("COM ports") << QStringList{"COM1",  "COM2",  "COM3",   "COM9",  "COM10",
                                              "COM11", "COM20", "COM100", "COM256"};
    QTest::newRow("with an empty item and other kinds")
        << QStringList{"", "CNCA0", "CNCB0", "COM2", "COM10", "COM10A", "COM10B", "LPT1"};
}

void TestNaturalOrder::sortsAPortListAsItIsRead()
{
    QFETCH(QStringList, sorted);
    // The registry returns values in the order they were made; try many of them.
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        QStringList names = sorted;
        std::shuffle(names.begin(), names.end(), random);
        sortNaturally(names);
        QCOMPARE(names, sorted);
    }
}

// std::sort needs a strict weak order: names equal but for case or leading zeros must not be
// "equivalent" to each other and different from a third.
void TestNaturalOrder::isAStrictOrderEvenForNearTwins()
{
    const QStringList names{"COM1", "com1", "COM01", "COM001", "Com1", "COM1 ", "COM10", "COM2"};
    for (const QString& a : names) {
        QVERIFY2(!naturalLess(a, a), qPrintable(a));
        for (const QString& b : names) {
            if (a != b)
                QVERIFY2(naturalLess(a, b) != naturalLess(b, a), qPrintable(a + " / " + b));
            for (const QString& c : names) {
                if (naturalLess(a, b) && naturalLess(b, c))
                    QVERIFY2(naturalLess(a, c), qPrintable(a + " < " + b + " < " + c));
            }
        }
    }
    QStringList once = names;
    sortNaturally(once);
    QStringList reversed(names.rbegin(), names.rend());
    sortNaturally(reversed);
    QCOMPARE(reversed, once);
    QCOMPARE(once.indexOf("COM2") < once.indexOf("COM10"), true);
}

QTEST_GUILESS_MAIN(TestNaturalOrder)
#include "tst_natural_order.moc"
