// SPDX-License-Identifier: MIT
// Who else has the port open. A pseudo-terminal stands in for the port, and this test process,
// which holds its master, is the device: it keeps the slave open too, as many simulated devices
// do, and must not count as a competitor.
#include "ecomport.h"
#include "holder_process.h"
#include "open_failure.h"
#include "pty_pair.h"
#include "serial_link.h"

#include <QFile>
#include <QTest>

#include <cerrno>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr uid_t Nobody = 65534;

int exclusiveFlag(int fd)
{
    int exclusive = -1;
    return ::ioctl(fd, TIOCGEXCL, &exclusive) == 0 ? exclusive : -1;
}

bool canRunAsNobody()
{
    return ::geteuid() == 0 && !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty();
}

} // namespace

class TestPortHolders : public QObject
{
    Q_OBJECT
private slots:
    void refusesPortAnotherProcessHolds_data();
    void refusesPortAnotherProcessHolds();
    void deviceSideIsNoCompetitor();
    void refusesTheTerminalItWasStartedFrom_data();
    void refusesTheTerminalItWasStartedFrom();
    void leavesNoExclusiveFlagWhileConnected();
    void staleExclusiveFlagIsNotBusy_data();
    void staleExclusiveFlagIsNotBusy();
    void exclusiveFlagAloneRefusesAnUnseenHolder_data();
    void exclusiveFlagAloneRefusesAnUnseenHolder();
};

void TestPortHolders::refusesPortAnotherProcessHolds_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("QSerialPort: lock file and exclusive flag") << "qserialport";
    QTest::newRow("plain open: no lock file, no flag") << "plain";
    QTest::newRow("exclusive flag only") << "exclusive";
    QTest::newRow("this program, started twice") << "link";
}

void TestPortHolders::refusesPortAnotherProcessHolds()
{
    QFETCH(QString, how);
    PtyPair pty;
    QVERIFY2(pty.open(), qPrintable(pty.errorString()));
    HolderProcess holder;
    QVERIFY(holder.start(how, pty.devicePath()));
    QCOMPARE(holder.said(), QStringLiteral("open"));

    SerialLink link;
    link.setPort(pty.devicePath());
    QCOMPARE(openFailure(link), openError(EBUSY));
    QVERIFY(!link.connected());
    // The refusal took nothing from the holder.
    QCOMPARE(::write(pty.masterFd(), "x", 1), ssize_t(1));

    holder.release();
    // A flag its holder set stays with the terminal; only root gets past it (and clears it).
    if (how == QLatin1String("exclusive") && ::geteuid() != 0) {
        QCOMPARE(openFailure(link), openError(EBUSY));
        return;
    }
    QCOMPARE(openFailure(link), QString());
    QVERIFY(link.connected());
}

void TestPortHolders::deviceSideIsNoCompetitor()
{
    HolderProcess device;
    QVERIFY(device.start(QStringLiteral("device"), QString()));
    const QString port = device.said();
    QVERIFY2(port.startsWith(QStringLiteral("/dev/pts/")), qPrintable(port));

    SerialLink link;
    link.setPort(port);
    QCOMPARE(openFailure(link), QString());
    link.close();

    // A second reader of the same slave is a competitor.
    HolderProcess reader;
    QVERIFY(reader.start(QStringLiteral("plain"), port));
    QCOMPARE(reader.said(), QStringLiteral("open"));
    QCOMPARE(openFailure(link), openError(EBUSY));
    reader.release();
    QCOMPARE(openFailure(link), QString());
}

void TestPortHolders::refusesTheTerminalItWasStartedFrom_data()
{
    QTest::addColumn<QString>("port");
    QTest::newRow("/dev/tty") << "/dev/tty";
    QTest::newRow("bare name") << "tty";
}

// Typed as a port, /dev/tty is the terminal the program was started from: the user's shell holds
// it, and polls written there would land in front of the user.
void TestPortHolders::refusesTheTerminalItWasStartedFrom()
{
    QFETCH(QString, port);
    PtyPair terminal;
    QVERIFY2(terminal.open(), qPrintable(terminal.errorString()));
    HolderProcess program;
    program.runOnTerminal(terminal.devicePath());
    QVERIFY(program.start(QStringLiteral("link"), port));
    QCOMPARE(program.said(), openError(EBUSY));
    char byte = 0;
    QCOMPARE(::read(terminal.masterFd(), &byte, 1), ssize_t(-1));
}

void TestPortHolders::leavesNoExclusiveFlagWhileConnected()
{
    PtyPair pty;
    QVERIFY2(pty.open(), qPrintable(pty.errorString()));
    SerialLink link;
    link.setPort(pty.devicePath());
    link.open();
    QCOMPARE(exclusiveFlag(pty.deviceFd()), 0);

    // Exclusive all the same: a second copy of the program is turned away.
    {
        HolderProcess second;
        QVERIFY(second.start(QStringLiteral("link"), pty.devicePath()));
        QCOMPARE(second.said(), openError(EBUSY));
    }

    link.close();
    HolderProcess next;
    QVERIFY(next.start(QStringLiteral("link"), pty.devicePath()));
    QCOMPARE(next.said(), QStringLiteral("open"));
}

void TestPortHolders::staleExclusiveFlagIsNotBusy_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<bool>("onlyRootGetsIn");
    QTest::newRow("this program killed while connected") << "link" << false;
    QTest::newRow("flag left by a program that was killed") << "exclusive" << true;
    QTest::newRow("flag set by the device itself") << "device" << true;
}

void TestPortHolders::staleExclusiveFlagIsNotBusy()
{
    QFETCH(QString, left);
    QFETCH(bool, onlyRootGetsIn);
    PtyPair pty;
    QVERIFY2(pty.open(), qPrintable(pty.errorString()));
    if (left == QLatin1String("device")) {
        QCOMPARE(::ioctl(pty.deviceFd(), TIOCEXCL), 0);
    } else {
        HolderProcess killed;
        QVERIFY(killed.start(left, pty.devicePath()));
        QCOMPARE(killed.said(), QStringLiteral("open"));
        killed.killHard();
    }

    SerialLink link;
    link.setPort(pty.devicePath());
    if (onlyRootGetsIn && ::geteuid() != 0) {
        QCOMPARE(openFailure(link), openError(EBUSY));
        return;
    }
    QCOMPARE(openFailure(link), QString());
    QVERIFY(link.connected());
    QCOMPARE(exclusiveFlag(pty.deviceFd()), 0);
    QCOMPARE(link.write(QByteArray(1, '1')), qint64(1));
}

void TestPortHolders::exclusiveFlagAloneRefusesAnUnseenHolder_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("verdict");
    QTest::newRow("holder with the exclusive flag") << "exclusive" << EBUSY;
    // What the holder check cannot see: another user's process that holds the port without
    // the flag.
    QTest::newRow("holder without it") << "plain" << 0;
}

// The holder runs as root, the prober as another user, who may not look into root's /proc
// entries: the exclusive flag is all there is to go by.
void TestPortHolders::exclusiveFlagAloneRefusesAnUnseenHolder()
{
    QFETCH(QString, how);
    QFETCH(int, verdict);
    if (!canRunAsNobody())
        QSKIP("needs root and setpriv(1) to probe as another user");
    PtyPair pty;
    QVERIFY2(pty.open(), qPrintable(pty.errorString()));
    QCOMPARE(::chmod(QFile::encodeName(pty.devicePath()).constData(), 0666), 0);
    HolderProcess holder;
    QVERIFY(holder.start(how, pty.devicePath()));
    QCOMPARE(holder.said(), QStringLiteral("open"));

    HolderProcess prober;
    QVERIFY(prober.start(QStringLiteral("probe"), pty.devicePath(), Nobody));
    QCOMPARE(prober.said(), QString::number(verdict));
}

QTEST_GUILESS_MAIN(TestPortHolders)
#include "tst_port_holders.moc"
