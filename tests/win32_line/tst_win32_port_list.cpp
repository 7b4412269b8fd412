// SPDX-License-Identifier: MIT
// The registry's port list: the reader on a key of the test's own, and the program's list on
// the system's key, which wine lets any program write.
#include "natural_order.h"
#include "port_list.h"
#include "registry_values.h"
#include "serial_comm_registry.h"

#include <QTest>

#include <algorithm>

Q_DECLARE_METATYPE(Values)

class TestWin32PortList : public QObject
{
    Q_OBJECT
private slots:
    void readsTheKeysValues_data();
    void readsTheKeysValues();
    void missingOrEmptyKeyListsNothingAndSaysNothing();
    void systemListIsReadAnewInNaturalOrder();
    void systemListFaultGoesToTheReportAndKeepsWhatCameBefore();
};

void TestWin32PortList::readsTheKeysValues_data()
{
    // Names in the order they are made and in alphabetical order alike: Windows returns values
    // in the one, wine in the other.
    QTest::addColumn<Values>("values");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("fault");
    QTest::newRow("text, as the registry returns it")
        << Values{sz("a", "COM3"), sz("b", "COM12"), sz("c", "COM2")}
        << QStringList{"COM3", "COM12", "COM2"} << QString();
    QTest::newRow("empty data is an empty item")
        << Values{sz("a", "COM3"), sz("b", ""), sz("c", "COM4")} << QStringList{"COM3", "", "COM4"}
        << QString();
    QTest::newRow("a number stops the list there")
        << Values{sz("a", "COM3"), {"b", REG_DWORD, QByteArray(4, '\x05')}, sz("c", "COM4")}
        << QStringList{"COM3"} << "Invalid registry data type: \"b\"";
    QTest::newRow("binary data first: nothing")
        << Values{{"\\Device\\Serial0", REG_BINARY, QByteArray("COM1", 4)}, sz("x", "COM4")}
        << QStringList{} << "Invalid registry data type: \"\\Device\\Serial0\"";
    QTest::newRow("a string list is no text")
        << Values{sz("a", "COM3"),
                  {"b", REG_MULTI_SZ, utf16Data("COM4") + utf16Data("COM5") + utf16Data("")}}
        << QStringList{"COM3"} << "Invalid registry data type: \"b\"";
    QTest::newRow("an expandable string is text")
        << Values{{"a", REG_EXPAND_SZ, utf16Data("COM6")}} << QStringList{"COM6"} << QString();
    QTest::newRow("text stored without its terminating null")
        << Values{{"a", REG_SZ, utf16Data("COM7", false)}} << QStringList{"COM7"} << QString();
    QTest::newRow("text longer than a first guess")
        << Values{sz("a", QString(300, QLatin1Char('C')))}
        << QStringList{QString(300, QLatin1Char('C'))} << QString();
    QTest::newRow("a value name with spaces and quotes")
        << Values{sz("a", "COM3"), {"b \"q\"", REG_QWORD, QByteArray(8, '\0')}}
        << QStringList{"COM3"} << "Invalid registry data type: \"b \"q\"\"";
}

void TestWin32PortList::readsTheKeysValues()
{
    QFETCH(Values, values);
    QFETCH(QStringList, names);
    QFETCH(QString, fault);
    TestKey key;
    QVERIFY(key.ok());
    for (const Value& value : values)
        QVERIFY2(setValue(key.key(), value), qPrintable(value.name));
    const std::wstring path = key.path();
    const RegistryPortNames read = readRegistryPortNames(HKEY_CURRENT_USER, path.c_str());
    QCOMPARE(read.names, names);
    QCOMPARE(read.fault, fault);
}

void TestWin32PortList::missingOrEmptyKeyListsNothingAndSaysNothing()
{
    TestKey key;
    QVERIFY(key.ok());
    const std::wstring path = key.path();
    RegistryPortNames read = readRegistryPortNames(HKEY_CURRENT_USER, path.c_str());
    QVERIFY(read.names.isEmpty());
    QVERIFY(read.fault.isEmpty());
    const std::wstring missing = path + L"\\not-there";
    read = readRegistryPortNames(HKEY_CURRENT_USER, missing.c_str());
    QVERIFY(read.names.isEmpty());
    QVERIFY(read.fault.isEmpty());
}

namespace
{

bool isNaturallySorted(const QStringList& names)
{
    return std::is_sorted(names.begin(), names.end(), naturalLess);
}

} // namespace

void TestWin32PortList::systemListIsReadAnewInNaturalOrder()
{
    SystemKey system;
    if (!system.ok())
        QSKIP("the system's port key cannot be written here (only wine allows it)");
    QStringList faults;
    setPortListFaultReport([&](const QString& message) { faults << message; });
    const QStringList before = availablePortNames();
    QVERIFY(isNaturallySorted(before));

    QVERIFY(system.add(sz("\\Device\\psxpadTest10", "COM10")));
    QVERIFY(system.add(sz("\\Device\\psxpadTest2", "COM2")));
    QVERIFY(system.add(sz("\\Device\\psxpadTest5", "COM5")));
    const QStringList added = availablePortNames();
    QVERIFY2(isNaturallySorted(added), qPrintable(added.join(',')));
    for (const char* port : {"COM2", "COM5", "COM10"})
        QVERIFY2(added.contains(QLatin1String(port)), qPrintable(added.join(',')));
    QVERIFY(added.indexOf("COM2") < added.indexOf("COM5"));
    QVERIFY(added.indexOf("COM5") < added.indexOf("COM10"));
    QCOMPARE(added.size(), before.size() + 3);

    // A port that goes away is gone from the next list.
    QVERIFY(system.remove("\\Device\\psxpadTest5"));
    const QStringList removed = availablePortNames();
    QCOMPARE(removed.count("COM5"), before.count("COM5"));
    QCOMPARE(removed.size(), before.size() + 2);
    QVERIFY(faults.isEmpty());
    setPortListFaultReport({});
}

void TestWin32PortList::systemListFaultGoesToTheReportAndKeepsWhatCameBefore()
{
    SystemKey system;
    if (!system.ok())
        QSKIP("the system's port key cannot be written here (only wine allows it)");
    QStringList faults;
    setPortListFaultReport([&](const QString& message) { faults << message; });
    const QStringList before = availablePortNames();
    QVERIFY(system.add(sz("\\Device\\psxpadTestA", "COM11")));
    QVERIFY(system.add({"\\Device\\psxpadTestB", REG_DWORD, QByteArray(4, '\0')}));
    const QStringList names = availablePortNames();
    QCOMPARE(faults, QStringList{"Invalid registry data type: \"\\Device\\psxpadTestB\""});
    QVERIFY(isNaturallySorted(names));
    // What the reader met before the bad value stays; nothing after it comes.
    const RegistryPortNames read = readRegistryPortNames(HKEY_LOCAL_MACHINE, kSerialCommKey);
    QStringList expected = read.names;
    sortNaturally(expected);
    QCOMPARE(names, expected);
    QVERIFY(names.size() <= before.size() + 1);
    setPortListFaultReport({});
}

QTEST_GUILESS_MAIN(TestWin32PortList)
#include "tst_win32_port_list.moc"
