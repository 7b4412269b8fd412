#include "port_folder.h"
#include "port_list.h"
#include "pty_pair.h"

#include <QDir>
#include <QFile>
#include <QSerialPortInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class TestPortList : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void folderFollowsRuntimeDir_data();
    void folderFollowsRuntimeDir();
    void listsSystemPortsThenLiveSimulatedOnes();
};

void TestPortList::cleanup()
{
    qunsetenv("XDG_RUNTIME_DIR");
}

void TestPortList::folderFollowsRuntimeDir_data()
{
    QTest::addColumn<QByteArray>("runtimeDir");
    QTest::addColumn<bool>("set");
    QTest::addColumn<QString>("folder");
    const QString fallback = QStringLiteral("/tmp/psxpad-%1/ports").arg(::getuid());
    QTest::newRow("set") << QByteArray("/run/user/1000") << true
                         << QStringLiteral("/run/user/1000/psxpad/ports");
    QTest::newRow("empty") << QByteArray() << true << fallback;
    QTest::newRow("unset") << QByteArray() << false << fallback;
}

void TestPortList::folderFollowsRuntimeDir()
{
    QFETCH(QByteArray, runtimeDir);
    QFETCH(bool, set);
    QFETCH(QString, folder);
    if (set)
        qputenv("XDG_RUNTIME_DIR", runtimeDir);
    else
        qunsetenv("XDG_RUNTIME_DIR");
    QCOMPARE(simulatedPortFolder(), folder);
}

void TestPortList::listsSystemPortsThenLiveSimulatedOnes()
{
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString folder = runtime.filePath(QStringLiteral("psxpad/ports"));
    QVERIFY(QDir().mkpath(folder));

    PtyPair first, second;
    QVERIFY2(first.open(), qPrintable(first.errorString()));
    QVERIFY2(second.open(), qPrintable(second.errorString()));
    QVERIFY(QFile::link(second.devicePath(), folder + QStringLiteral("/pad-b")));
    QVERIFY(QFile::link(first.devicePath(), folder + QStringLiteral("/pad-a")));
    QVERIFY(QFile::link(folder + QStringLiteral("/gone"), folder + QStringLiteral("/pad-c")));
    QFile plain(folder + QStringLiteral("/pad-d"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();

    QStringList expected;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        expected << info.systemLocation();
    expected << folder + QStringLiteral("/pad-a") << folder + QStringLiteral("/pad-b");
    QCOMPARE(availablePortNames(), expected);

    // A simulator that went away leaves a dangling link, which is no longer listed. (A closed
    // pty's number may be taken at once by another process, so the target here is a plain file.)
    const QString target = runtime.filePath(QStringLiteral("device-e"));
    QFile device(target);
    QVERIFY(device.open(QIODevice::WriteOnly));
    device.close();
    QVERIFY(QFile::link(target, folder + QStringLiteral("/pad-e")));
    QCOMPARE(availablePortNames(), expected + QStringList{folder + QStringLiteral("/pad-e")});
    QVERIFY(QFile::remove(target));
    QCOMPARE(availablePortNames(), expected);
}

QTEST_GUILESS_MAIN(TestPortList)
#include "tst_port_list.moc"
