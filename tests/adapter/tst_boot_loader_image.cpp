// SPDX-License-Identifier: MIT
#include "boot_section.h"
#include "intel_hex.h"

#include <QTest>

namespace
{

constexpr std::uint32_t kFlash = 32768; // the ATmega328P's

// One record with its checksum worked out: the two's complement of the sum of its bytes.
QByteArray record(std::uint8_t type, std::uint16_t offset, const QByteArray& data)
{
    QByteArray raw;
    raw.append(char(data.size()));
    raw.append(char(offset >> 8));
    raw.append(char(offset & 0xff));
    raw.append(char(type));
    raw.append(data);
    std::uint8_t sum = 0;
    for (const char byte : raw)
        sum = std::uint8_t(sum + std::uint8_t(byte));
    raw.append(char(std::uint8_t(-sum)));
    return ':' + raw.toHex().toUpper() + '\n';
}

const QByteArray kEnd = ":00000001FF\n";

} // namespace

class TestBootLoaderImage : public QObject
{
    Q_OBJECT
private slots:
    void readsRecords_data();
    void readsRecords();
    void refusesBrokenFiles_data();
    void refusesBrokenFiles();
    void bootSection_data();
    void bootSection();
};

void TestBootLoaderImage::readsRecords_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<uint>("address");
    QTest::addColumn<QByteArray>("bytes");

    // The first and last lines of Optiboot for the ATmega328P as avr-objcopy writes them, with
    // the start address record (type 03) that it ends with.
    QTest::newRow("Optiboot's first record and its start address")
        << QByteArray(":107E0000112484B714BE81FFFDD085E080938100EA\n"
                      ":0400000300007E007B\n:00000001FF\n")
        << 0x7e00u << QByteArray::fromHex("112484B714BE81FFFDD085E080938100");
    QTest::newRow("Windows line ends, lower-case digits")
        << QByteArray(":027ffe00040479\r\n:00000001ff\r\n") << 0x7ffeu << QByteArray("\x04\x04");
    QTest::newRow("an extended linear address moves the next records")
        << record(4, 0, QByteArray("\x00\x01", 2)) + record(0, 0x10, "ab") + kEnd << 0x10010u
        << QByteArray("ab");
    QTest::newRow("an extended segment address counts in 16 bytes")
        << record(2, 0, QByteArray("\x07\xe0", 2)) + record(0, 0, "z") + kEnd << 0x7e00u
        << QByteArray("z");
    QTest::newRow("lines after the end record are not read")
        << record(0, 0x7e00, "x") + kEnd + ":zz\n"
        << 0x7e00u << QByteArray("x");
}

void TestBootLoaderImage::readsRecords()
{
    QFETCH(QByteArray, text);
    QFETCH(uint, address);
    QFETCH(QByteArray, bytes);
    QString error;
    const auto records = parseIntelHex(text, &error);
    QVERIFY2(records, qPrintable(error));
    QCOMPARE(records->size(), std::size_t(1));
    QCOMPARE(records->front().address, std::uint32_t(address));
    QCOMPARE(records->front().bytes, bytes);
}

void TestBootLoaderImage::refusesBrokenFiles_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("a checksum one off")
        << QByteArray(":107E0000112484B714BE81FFFDD085E080938100EB\n") + kEnd
        << "line 1: wrong checksum";
    QTest::newRow("cut short: no end record")
        << record(0, 0x7e00, "abc") << "no end record: the file is cut short";
    QTest::newRow("a line cut in the middle")
        << QByteArray(":107E0000112484B714BE81\n") + kEnd
        << "line 1: the record's length does not match its count";
    QTest::newRow("an odd number of digits")
        << QByteArray(":00000001F\n") << "line 1: not an even number of hex digits";
    QTest::newRow("not hex digits")
        << QByteArray(":0000zz01FF\n") << "line 1: not an even number of hex digits";
    QTest::newRow("no colon, on the second line") << record(0, 0x7e00, "a") + "00000001FF\n"
                                                  << "line 2: a record starts with ':'";
    QTest::newRow("a record type that does not exist")
        << record(6, 0, "") + kEnd << "line 1: unknown record type 6";
    QTest::newRow("a linear address of 3 bytes")
        << record(4, 0, "abc") + kEnd << "line 1: a linear address has 2 bytes";
    QTest::newRow("an ELF file") << QByteArray("\x7f"
                                               "ELF\x01\x01\x01")
                                 << "line 1: a record starts with ':'";
}

void TestBootLoaderImage::refusesBrokenFiles()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    QString why;
    QVERIFY(!parseIntelHex(text, &why));
    QCOMPARE(why, error);
}

void TestBootLoaderImage::bootSection_data()
{
    QTest::addColumn<uint>("lowest");
    QTest::addColumn<uint>("end");
    QTest::addColumn<uint>("start"); // 0: refused
    QTest::addColumn<QString>("error");
    QTest::newRow("Optiboot: 512 bytes at 0x7E00 with its version at the top")
        << 0x7e00u << 0x8000u << 0x7e00u << QString();
    QTest::newRow("a smaller image in the smallest section")
        << 0x7f00u << 0x7f80u << 0x7e00u << QString();
    QTest::newRow("the old Nano boot loader: 2 kB at 0x7800")
        << 0x7800u << 0x7f00u << 0x7800u << QString();
    QTest::newRow("1 kB at 0x7C00") << 0x7c00u << 0x8000u << 0x7c00u << QString();
    QTest::newRow("4 kB at 0x7000, the largest section")
        << 0x7000u << 0x8000u << 0x7000u << QString();
    // Debian's prebuilt optiboot_atmega328.hex: 532 bytes from 0x7E00, 20 past the flash.
    QTest::newRow("past the end of the flash")
        << 0x7e00u << 0x8014u << 0u
        << "the boot loader reaches byte 0x8013, past the end of the 32768-byte flash";
    QTest::newRow("an application, not a boot loader")
        << 0x0000u << 0x02f2u << 0u
        << "the boot loader starts at byte 0x0, below the largest boot section (0x7000 to the "
           "end of the flash): it is not a boot loader";
    QTest::newRow("empty") << 0u << 0u << 0u << "the boot loader image is empty";
}

void TestBootLoaderImage::bootSection()
{
    QFETCH(uint, lowest);
    QFETCH(uint, end);
    QFETCH(uint, start);
    QFETCH(QString, error);
    QString why;
    const std::optional<BootSection> section = bootSectionFor(lowest, end, kFlash, &why);
    if (start == 0) {
        QVERIFY(!section);
        QCOMPARE(why, error);
        return;
    }
    QVERIFY2(section, qPrintable(why));
    QCOMPARE(section->start, std::uint32_t(start));
    QCOMPARE(section->size, kFlash - start);
}

QTEST_GUILESS_MAIN(TestBootLoaderImage)
#include "tst_boot_loader_image.moc"
