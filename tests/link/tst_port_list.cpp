// SPDX-License-Identifier: MIT
#include "announcer_child.h"
#include "port_announcer.h"
#include "announcement_folder.h"
#include "trusted_folder.h"
#include "port_list.h"
#include "pty_pair.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class TestPortList : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void folderFollowsRuntimeDir_data();
    void folderFollowsRuntimeDir();
    void listsSystemPortsThenLiveSimulatedOnes();
    void listsNothingFromAFolderOthersCouldWrite_data();
    void listsNothingFromAFolderOthersCouldWrite();

private:
    static QStringList systemPorts();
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

QStringList TestPortList::systemPorts()
{
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names << info.systemLocation();
    return names;
}

void TestPortList::listsSystemPortsThenLiveSimulatedOnes()
{
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString folder = runtime.filePath(QStringLiteral("psxpad/ports"));

    PtyPair first, second, third;
    QVERIFY2(first.open(), qPrintable(first.errorString()));
    QVERIFY2(second.open(), qPrintable(second.errorString()));
    QVERIFY2(third.open(), qPrintable(third.errorString()));
    PortAnnouncer b(folder, QStringLiteral("pad-b"));
    QVERIFY2(b.announce(second.devicePath()), qPrintable(b.errorString()));
    PortAnnouncer a(folder, QStringLiteral("pad-a"));
    QVERIFY2(a.announce(first.devicePath()), qPrintable(a.errorString()));
    // A live simulator whose device is gone for the moment.
    PortAnnouncer c(folder, QStringLiteral("pad-c"));
    QVERIFY(c.announce(folder + QStringLiteral("/gone")));
    QFile plain(folder + QStringLiteral("/pad-d"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();

    const QStringList live{folder + QStringLiteral("/pad-a"), folder + QStringLiteral("/pad-b")};
    QCOMPARE(availablePortNames(), systemPorts() + live);

    // Links whose simulator is gone lead to terminals that may be another program's by now:
    // one that never had a lock, one whose lock nobody holds.
    QVERIFY(QFile::link(third.devicePath(), folder + QStringLiteral("/pad-e")));
    QVERIFY(QFile::link(third.devicePath(), folder + QStringLiteral("/pad-f")));
    QFile staleLock(folder + QStringLiteral("/pad-f.lock"));
    QVERIFY(staleLock.open(QIODevice::WriteOnly));
    staleLock.close();
    QCOMPARE(availablePortNames(), systemPorts() + live);

    // A simulator killed with SIGKILL cannot withdraw its link; its lock goes with it.
    const pid_t child = announceInChild(folder, QStringLiteral("pad-g"), third.devicePath());
    QVERIFY(child > 0);
    QTRY_VERIFY_WITH_TIMEOUT(availablePortNames().contains(folder + QStringLiteral("/pad-g")),
                             5000);
    QCOMPARE(::kill(child, SIGKILL), 0);
    QCOMPARE(::waitpid(child, nullptr, 0), child);
    QVERIFY(QFileInfo(folder + QStringLiteral("/pad-g")).isSymLink());
    QCOMPARE(availablePortNames(), systemPorts() + live);
}

void TestPortList::listsNothingFromAFolderOthersCouldWrite_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("fault");
    QTest::newRow("folder writable by its group") << "ports"
                                                  << "group";
    QTest::newRow("folder writable by anyone") << "ports"
                                               << "other";
    QTest::newRow("folder of another user") << "ports"
                                            << "owner";
    QTest::newRow("folder is a symbolic link") << "ports"
                                               << "symlink";
    QTest::newRow("folder above writable by anyone") << "psxpad"
                                                     << "other";
    QTest::newRow("folder above, sticky, writable by anyone") << "psxpad"
                                                              << "sticky";
    QTest::newRow("folder above of another user") << "psxpad"
                                                  << "owner";
}

// Where XDG_RUNTIME_DIR is unset the folder is under /tmp, where anyone may plant one.
void TestPortList::listsNothingFromAFolderOthersCouldWrite()
{
    QFETCH(QString, level);
    QFETCH(QString, fault);
    if (fault == QLatin1String("owner") && ::geteuid() != 0)
        QSKIP("only root can give a folder to another user");
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString folder = runtime.filePath(QStringLiteral("psxpad/ports"));
    PtyPair pty;
    QVERIFY2(pty.open(), qPrintable(pty.errorString()));
    PortAnnouncer announcer(folder, QStringLiteral("pad"));
    QVERIFY2(announcer.announce(pty.devicePath()), qPrintable(announcer.errorString()));
    QCOMPARE(availablePortNames(), systemPorts() + QStringList{announcer.linkPath()});

    const QString target = level == QLatin1String("ports") ? folder : QFileInfo(folder).path();
    const QByteArray native = QFile::encodeName(target);
    if (fault == QLatin1String("symlink")) {
        const QString real = runtime.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().rename(folder, real));
        QVERIFY(QFile::link(real, folder));
    } else if (fault == QLatin1String("owner")) {
        QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
    } else {
        const mode_t extra = fault == QLatin1String("group")    ? S_IWGRP
                             : fault == QLatin1String("sticky") ? S_IWOTH | S_ISVTX
                                                                : S_IWOTH;
        QCOMPARE(::chmod(native.constData(), 0755 | extra), 0);
    }
    QCOMPARE(availablePortNames(), systemPorts());
}

QTEST_GUILESS_MAIN(TestPortList)
#include "tst_port_list.moc"
