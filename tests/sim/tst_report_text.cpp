// SPDX-License-Identifier: MIT
#include "report_text.h"
#include "sim_options.h"

#include <QTest>

// Exercises the text forms of reports and size lists: parsing comma-separated numbers into values,
// and formatting report bytes back into text. Qt Test runs each _data function before the test of
// the same name, then calls the test once per row with the text, the expected verdict and the
// expected value. For a rejected row the expected value is only a filler and is not compared.
class TestReportText : public QObject
{
    Q_OBJECT
private slots:
    void parsesReports_data();
    void parsesReports();
    void parsesSizeLists_data();
    void parsesSizeLists();
    void formatsEveryByteAsUnsignedDecimal();
};

void TestReportText::parsesReports_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("default") << "115,90,255,255,128,128,128,128" << true << defaultReport();
    // The explicit length keeps the leading zero byte; without it QByteArray would stop at the
    // first \x00 and be empty.
    QTest::newRow("zeros and limits")
        << "0,255,0,255,0,255,1,254" << true << QByteArray("\x00\xff\x00\xff\x00\xff\x01\xfe", 8);
    QTest::newRow("spaces around")
        << " 1, 2 ,3,4,5,6,7,8 " << true << QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    QTest::newRow("too few") << "1,2,3,4,5,6,7" << false << QByteArray();
    QTest::newRow("too many") << "1,2,3,4,5,6,7,8,9" << false << QByteArray();
    QTest::newRow("above 255") << "1,2,3,256,5,6,7,8" << false << QByteArray();
    QTest::newRow("not a number") << "1,2,x,4,5,6,7,8" << false << QByteArray();
    QTest::newRow("negative") << "1,2,-3,4,5,6,7,8" << false << QByteArray();
    // Only decimal is accepted: a conversion that detects the base would read 0x10 as 16 and let
    // this row through.
    QTest::newRow("hexadecimal") << "0x10,2,3,4,5,6,7,8" << false << QByteArray();
    QTest::newRow("empty field") << "1,2,,4,5,6,7,8" << false << QByteArray();
    QTest::newRow("empty") << "" << false << QByteArray();
}

void TestReportText::parsesReports()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QByteArray, bytes);
    QString error;
    const std::optional<QByteArray> report = parseReport(text, &error);
    QCOMPARE(report.has_value(), valid);
    if (valid) {
        // QCOMPARE returns from the test on a mismatch, so the optional is known to hold a value
        // here.
        QCOMPARE(*report, bytes);
    } else {
        QVERIFY(!error.isEmpty());
    }
}

void TestReportText::parsesSizeLists_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QList<int>>("sizes");
    QTest::newRow("two") << "3,5" << true << QList<int>{3, 5};
    QTest::newRow("one") << "1" << true << QList<int>{1};
    // One zero rejects the whole list, even though the 3 before it is valid.
    QTest::newRow("zero") << "3,0" << false << QList<int>{};
    QTest::newRow("not a number") << "3,a" << false << QList<int>{};
    QTest::newRow("empty") << "" << false << QList<int>{};
}

void TestReportText::parsesSizeLists()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QList<int>, sizes);
    const std::optional<QList<int>> parsed = parseSizeList(text);
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QCOMPARE(*parsed, sizes);
}

void TestReportText::formatsEveryByteAsUnsignedDecimal()
{
    // Where char is signed, \x80 and \xff hold -128 and -1, so formatting them without a cast to
    // unsigned would not give 128 and 255.
    QCOMPARE(formatReport(QByteArray("\x00\x7f\x80\xff", 4)), QStringLiteral("0,127,128,255"));
    QCOMPARE(parseReport(formatReport(defaultReport())),
             std::optional<QByteArray>(defaultReport()));
}

QTEST_APPLESS_MAIN(TestReportText)
#include "tst_report_text.moc"
