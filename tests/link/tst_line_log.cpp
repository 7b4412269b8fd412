// SPDX-License-Identifier: MIT
// The line's one tap: every byte the link writes or reads reaches it once, in order and with its
// direction, and the log file says so in lines that standard tools can read.
#include "fake_serial_backend.h"
#include "line_log.h"
#include "serial_link.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace
{

// The tap's lines as the log writes them, without their times.
class LinesTap : public LineTap
{
public:
    void chunk(Direction direction, const QByteArray& bytes) override
    {
        lines << QString::fromLatin1(LineLog::chunkText(direction, bytes));
    }
    void lineEvent(const QByteArray& what) override
    {
        lines << QStringLiteral("= ") + QString::fromLatin1(what);
    }
    QStringList lines;
};

using Steps = std::function<void(SerialLink&, FakeSerialBackend&)>;

} // namespace

Q_DECLARE_METATYPE(Steps)

class TestLineLog : public QObject
{
    Q_OBJECT
private slots:
    void everyByteIsTappedOnce_data();
    void everyByteIsTappedOnce();
    void logFileLines();
    void logThatCannotBeOpenedSaysWhy();
};

void TestLineLog::everyByteIsTappedOnce_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("a poll and its answer, read as it came")
        << Steps([](SerialLink& link, FakeSerialBackend& device) {
               link.write(QByteArray("\x31", 1));
               device.arrive(QByteArray::fromHex("415a"));
               link.readStr(1);
               link.readStr(8);
           })
        << QStringList{"= opened ttyTEST", "> 31", "< 41", "< 5A"};
    QTest::newRow("every byte value, unchanged")
        << Steps([](SerialLink& link, FakeSerialBackend& device) {
               device.arrive(QByteArray::fromHex("00ff0a0d"));
               link.readStr(4);
           })
        << QStringList{"= opened ttyTEST", "< 00 FF 0A 0D"};
    QTest::newRow("nothing read, nothing written: nothing tapped")
        << Steps([](SerialLink& link, FakeSerialBackend& device) {
               link.readStr(8);
               device.stalled = true;
               link.write(QByteArray("\x31", 1));
           })
        << QStringList{"= opened ttyTEST"};
    QTest::newRow("what a discard drops was never read")
        << Steps([](SerialLink& link, FakeSerialBackend& device) {
               device.arrive(QByteArray::fromHex("a5a5"));
               link.discardWaiting();
               link.write(QByteArray("P"));
           })
        << QStringList{"= opened ttyTEST", "> 50"};
    QTest::newRow("a device gone at the write, back under the same name")
        << Steps([](SerialLink& link, FakeSerialBackend& device) {
               device.goneOnWrite = 2;
               device.reopenAllowed = true;
               link.write(QByteArray("\x31", 1));
           })
        << QStringList{"= opened ttyTEST", "= lost ttyTEST", "= reopened ttyTEST", "> 31"};
    QTest::newRow("closed") << Steps([](SerialLink& link, FakeSerialBackend&) { link.close(); })
                            << QStringList{"= opened ttyTEST", "= closed ttyTEST"};
}

void TestLineLog::everyByteIsTappedOnce()
{
    QFETCH(Steps, steps);
    QFETCH(QStringList, lines);
    auto backend = std::make_unique<FakeSerialBackend>();
    FakeSerialBackend& device = *backend;
    SerialLink link(std::move(backend));
    LinesTap tap;
    link.setTap(&tap);
    link.setPort(QStringLiteral("ttyTEST"));
    link.open();
    steps(link, device);
    QCOMPARE(tap.lines, lines);
}

void TestLineLog::logFileLines()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("line.log"));
    {
        LineLog log;
        QVERIFY(log.open(path));
        log.lineEvent("opened /dev/ttyUSB0");
        log.chunk(LineTap::Direction::Written, QByteArray("\x31", 1));
        log.chunk(LineTap::Direction::Read, QByteArray::fromHex("735aff"));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines.at(0).startsWith(QLatin1String("# psxpad line log 1, started ")));
    QVERIFY(lines.at(1).startsWith('#'));
    const QRegularExpression row(QStringLiteral("^(\\d+) (.*)$"));
    const QStringList rests{"= opened /dev/ttyUSB0", "> 31", "< 73 5A FF"};
    qint64 previous = -1;
    for (int i = 0; i < 3; ++i) {
        const QRegularExpressionMatch m = row.match(lines.at(2 + i));
        QVERIFY2(m.hasMatch(), qPrintable(lines.at(2 + i)));
        QCOMPARE(m.captured(2), rests.at(i));
        QVERIFY(m.captured(1).toLongLong() >= previous);
        previous = m.captured(1).toLongLong();
    }
}

void TestLineLog::logThatCannotBeOpenedSaysWhy()
{
    QTemporaryDir folder;
    LineLog log;
    QVERIFY(!log.open(folder.filePath(QStringLiteral("no/such/folder/line.log"))));
    QVERIFY(!log.error().isEmpty());
    // A log that never opened takes chunks without harm.
    log.chunk(LineTap::Direction::Read, QByteArray("x"));
}

QTEST_GUILESS_MAIN(TestLineLog)
#include "tst_line_log.moc"
