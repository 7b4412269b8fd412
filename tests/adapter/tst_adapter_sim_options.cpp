// SPDX-License-Identifier: MIT
// psxpad-adapter-sim's command line read on its own: what each option sets, and every way a
// wrong one is refused, naming it.
#include "adapter_sim_options.h"

#include <QTest>

Q_DECLARE_METATYPE(AdapterSimCommandLine::Action)

class TestAdapterSimOptions : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void everyOptionIsTaken();
    void refused_data();
    void refused();
    void helpAndVersion();
    void kindsFieldsAndSlots();
};

namespace
{
const QString kDefaultFirmware = QStringLiteral("/usr/lib/psxpad/psxpad-adapter.elf");

AdapterSimCommandLine parse(const QStringList& arguments)
{
    return parseAdapterSimOptions(QStringList{QStringLiteral("psxpad-adapter-sim")} + arguments,
                                  kDefaultFirmware);
}
} // namespace

void TestAdapterSimOptions::defaults()
{
    const AdapterSimCommandLine line = parse({});
    QCOMPARE(line.action, AdapterSimCommandLine::Action::Run);
    const AdapterSimOptions& o = line.options;
    QCOMPARE(o.firmware, kDefaultFirmware);
    QCOMPARE(o.report, QByteArray("\x73\x5a\xff\xff\x80\x80\x80\x80", 8));
    QCOMPARE(o.clockHz, 16000000u);
    QCOMPARE(o.pad.kind, PadKind::DualShock2);
    QVERIFY(o.pad.plugged);
    QVERIFY(!o.digitalOnly);
    QCOMPARE(o.maxBusClockHz, 0u);
    QCOMPARE(o.fault, PadModel::Fault::None);
    QCOMPARE(o.name, QStringLiteral("psxpad-adapter0"));
    QVERIFY(o.folder.isEmpty());
    QVERIFY(o.bootLoader.isEmpty());
    for (const auto& pressure : o.pressures)
        QVERIFY(!pressure);
}

void TestAdapterSimOptions::everyOptionIsTaken()
{
    const AdapterSimCommandLine line = parse({"--report",     "65,90,254,255,128,128,128,128",
                                              "--clock",      "8000000",
                                              "--pad",        "dualshock",
                                              "--no-pad",     "--digital-only",
                                              "--pressure",   "cross=200,l2=1",
                                              "--max-clock",  "250000",
                                              "--fault",      "drop-5a",
                                              "--name",       "pad7",
                                              "--folder",     "/tmp/ports",
                                              "--bootloader", "optiboot.hex",
                                              "--firmware",   "other.elf"});
    QCOMPARE(line.action, AdapterSimCommandLine::Action::Run);
    const AdapterSimOptions& o = line.options;
    QCOMPARE(o.report, QByteArray("\x41\x5a\xfe\xff\x80\x80\x80\x80", 8));
    QCOMPARE(o.clockHz, 8000000u);
    QCOMPARE(o.pad.kind, PadKind::DualShock);
    QVERIFY(!o.pad.plugged);
    QVERIFY(o.digitalOnly);
    QCOMPARE(o.pressures[6], std::optional<std::uint8_t>(200)); // cross
    QCOMPARE(o.pressures[10], std::optional<std::uint8_t>(1));  // l2
    QVERIFY(!o.pressures[0]);
    QCOMPARE(o.maxBusClockHz, 250000u);
    QCOMPARE(o.fault, PadModel::Fault::Drop5A);
    QCOMPARE(o.name, QStringLiteral("pad7"));
    QCOMPARE(o.folder, QStringLiteral("/tmp/ports"));
    QCOMPARE(o.bootLoader, QStringLiteral("optiboot.hex"));
    QCOMPARE(o.firmware, QStringLiteral("other.elf"));

    const AdapterSimOptions erased = parse({"--bootloader", "b.hex", "--erased"}).options;
    QVERIFY(erased.erased);
    QVERIFY(erased.firmware.isEmpty());
}

void TestAdapterSimOptions::refused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("why");
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << "frobnicate";
    QTest::newRow("an argument") << QStringList{"/dev/ttyUSB0"}
                                 << "unexpected argument \"/dev/ttyUSB0\"";
    QTest::newRow("report of 7 bytes") << QStringList{"--report", "1,2,3,4,5,6,7"} << "--report";
    QTest::newRow("clock too slow") << QStringList{"--clock", "999999"} << "--clock";
    QTest::newRow("clock too fast") << QStringList{"--clock", "20000001"} << "--clock";
    QTest::newRow("clock with a sign") << QStringList{"--clock", "+8000000"} << "--clock";
    QTest::newRow("clock with a space") << QStringList{"--clock", " 8000000"} << "--clock";
    QTest::newRow("unknown pad") << QStringList{"--pad", "guitar2"} << "--pad";
    QTest::newRow("a field the kind has not")
        << QStringList{"--pad", "mouse", "--field", "twist=3"} << "one of dx, dy";
    QTest::newRow("a field out of its range")
        << QStringList{"--pad", "mouse", "--field", "dx=128"} << "from -128 to 127";
    QTest::newRow("fields of a kind with none")
        << QStringList{"--pad", "digital", "--field", "x=1"} << "has no fields";
    QTest::newRow("three slots") << QStringList{"--slots", "digital,mouse,none"}
                                 << "needs four kinds";
    QTest::newRow("a slot of no kind")
        << QStringList{"--slots", "digital,mouse,none,multitap"} << "slot D";
    QTest::newRow("pressure of an unknown button")
        << QStringList{"--pressure", "start=3"} << "--pressure";
    QTest::newRow("max-clock 0") << QStringList{"--max-clock", "0"} << "--max-clock";
    QTest::newRow("unknown fault") << QStringList{"--fault", "smoke"} << "--fault";
    QTest::newRow("name with a slash") << QStringList{"--name", "a/b"} << "--name";
    QTest::newRow("erased without a boot loader") << QStringList{"--erased"} << "--erased";
    QTest::newRow("erased with firmware")
        << QStringList{"--erased", "--bootloader", "b.hex", "--firmware", "f.elf"} << "--erased";
}

void TestAdapterSimOptions::refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, why);
    const AdapterSimCommandLine line = parse(arguments);
    QCOMPARE(line.action, AdapterSimCommandLine::Action::Refuse);
    QVERIFY2(line.text.contains(why), qPrintable(line.text));
}

void TestAdapterSimOptions::helpAndVersion()
{
    const AdapterSimCommandLine help = parse({"--help"});
    QCOMPARE(help.action, AdapterSimCommandLine::Action::Help);
    for (const char* part : {"--fault", "--pad", "unplug the pad", "Analog button",
                             "/usr/lib/psxpad/psxpad-adapter.elf"})
        QVERIFY2(help.text.contains(QLatin1String(part)), part);
    // Each kind with its buttons and fields, from the kinds table.
    for (const char* part : {"negcon: neGcon steering controller, ID 0x23; buttons start up right "
                             "down left r b a; fields twist i ii l",
                             "mouse: mouse, ID 0x12; buttons right left; fields dx dy",
                             "guncon: GunCon light gun, ID 0x63; buttons a trigger b; fields x y",
                             "--slots", "--field"})
        QVERIFY2(help.text.contains(QLatin1String(part)), part);
    QCOMPARE(parse({"--version"}).action, AdapterSimCommandLine::Action::Version);
}

void TestAdapterSimOptions::kindsFieldsAndSlots()
{
    const AdapterSimCommandLine line = parse(
        {"--pad", "negcon", "--field", "twist=200, i=3", "--slots", "guitar,none,mouse,jogcon"});
    QCOMPARE(line.action, AdapterSimCommandLine::Action::Run);
    QCOMPARE(line.options.pad.kind, PadKind::NeGcon);
    QCOMPARE(line.options.fields, (FieldSet{{"twist", 200}, {"i", 3}}));
    QVERIFY(line.options.multitapSlots);
    const SlotKinds expected = {PadKind::Guitar, std::nullopt, PadKind::Mouse, PadKind::Jogcon};
    QVERIFY(*line.options.multitapSlots == expected);
}

QTEST_GUILESS_MAIN(TestAdapterSimOptions)
#include "tst_adapter_sim_options.moc"
