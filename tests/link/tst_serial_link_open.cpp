// SPDX-License-Identifier: MIT
#include "ecomport.h"
#include "open_failure.h"
#include "pty_pair.h"
#include "serial_link.h"
#include "terminal_probe.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace
{

char threadState(pid_t tid)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (!stat.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray text = stat.readAll();
    const qsizetype paren = text.lastIndexOf(')');
    return paren >= 0 && paren + 2 < text.size() ? text.at(paren + 2) : '?';
}

} // namespace

class TestSerialLinkOpen : public QObject
{
    Q_OBJECT
private slots:
    void portNameUntilSet();
    void devicePath_data();
    void devicePath();
    void refusesWhatIsNoTerminal_data();
    void refusesWhatIsNoTerminal();
    void leavesRegularFileUntouched();
    void neverOpensFifo();
    void refusesWithoutPermission();
    void refusesPortHeldByAnotherProgram();
    void setsLineOnOpen();
    void refusesPseudoTerminalMaster_data();
    void refusesPseudoTerminalMaster();
    void lineWithoutModemControlIsNoError();
    void setPortWhileOpenRaises();
};

void TestSerialLinkOpen::portNameUntilSet()
{
    SerialLink link;
    QCOMPARE(link.port(), QStringLiteral("COM1"));
    QVERIFY(!link.connected());
    QVERIFY(!link.lost());
    link.setPort(QStringLiteral("ttyUSB0"));
    QCOMPARE(link.port(), QStringLiteral("ttyUSB0"));
}

void TestSerialLinkOpen::devicePath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("bare") << "ttyUSB0"
                          << "/dev/ttyUSB0";
    QTest::newRow("default") << "COM1"
                             << "/dev/COM1";
    QTest::newRow("absolute") << "/dev/ttyS3"
                              << "/dev/ttyS3";
    QTest::newRow("relative") << "ports/pad"
                              << "ports/pad";
    QTest::newRow("empty") << ""
                           << "";
}

void TestSerialLinkOpen::devicePath()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(devicePathForPort(name), path);
}

void TestSerialLinkOpen::refusesWhatIsNoTerminal_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("code");
    QTest::newRow("missing path") << "missing" << ENOENT;
    QTest::newRow("bare name not in /dev") << "bare" << ENOENT;
    QTest::newRow("empty name") << "empty" << ENOENT;
    QTest::newRow("dangling symlink") << "dangling" << ENOENT;
    QTest::newRow("directory") << "directory" << EISDIR;
    QTest::newRow("regular file") << "file" << ENOTTY;
    QTest::newRow("socket") << "socket" << ENOTTY;
    QTest::newRow("/dev/null") << "null" << ENOTTY;
    QTest::newRow("name too long") << "long" << ENAMETOOLONG;
}

void TestSerialLinkOpen::refusesWhatIsNoTerminal()
{
    QFETCH(QString, kind);
    QFETCH(int, code);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    QString name;
    if (kind == QLatin1String("missing")) {
        name = dir.filePath(QStringLiteral("ttyUSB9"));
    } else if (kind == QLatin1String("bare")) {
        name = QStringLiteral("psxpad-no-such-tty");
    } else if (kind == QLatin1String("dangling")) {
        name = dir.filePath(QStringLiteral("pad"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), name));
    } else if (kind == QLatin1String("directory")) {
        name = dir.path();
    } else if (kind == QLatin1String("file")) {
        name = dir.filePath(QStringLiteral("file"));
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (kind == QLatin1String("socket")) {
        name = dir.filePath(QStringLiteral("sock"));
        QVERIFY(::mknod(QFile::encodeName(name).constData(), S_IFSOCK | 0600, 0) == 0);
    } else if (kind == QLatin1String("null")) {
        name = QStringLiteral("/dev/null");
    } else if (kind == QLatin1String("long")) {
        name = dir.filePath(QString(300, QLatin1Char('x')));
    }

    SerialLink link;
    link.setPort(name);
    QCOMPARE(openFailure(link), openError(code));
    QVERIFY(!link.connected());
    QVERIFY(!link.lost());
    if (kind == QLatin1String("missing") || kind == QLatin1String("dangling"))
        QVERIFY(!QFileInfo::exists(name));
}

void TestSerialLinkOpen::leavesRegularFileUntouched()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("ttyUSB0"));
    const QByteArray content("\x00\xff not a port", 14);
    {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    struct stat before {
    };
    QCOMPARE(::stat(QFile::encodeName(name).constData(), &before), 0);

    SerialLink link;
    link.setPort(name);
    QCOMPARE(openFailure(link), openError(ENOTTY));
    try {
        QCOMPARE(link.write(QByteArray(1, '1')), 0);
        QFAIL("write on a link that never opened must raise");
    } catch (const EComPort& e) {
        QCOMPARE(e.reason(), std::string(ComPortReason::Write));
    }

    struct stat after {
    };
    QCOMPARE(::stat(QFile::encodeName(name).constData(), &after), 0);
    QCOMPARE(after.st_size, before.st_size);
    QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    QFile f(name);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), content);
}

void TestSerialLinkOpen::neverOpensFifo()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("fifo"));
    const QByteArray native = QFile::encodeName(name);
    QVERIFY(::mkfifo(native.constData(), 0600) == 0);

    // A writer blocks in open() until some reader opens the FIFO; if it wakes up before we open
    // one ourselves, the link did.
    std::atomic<pid_t> writerTid{0};
    std::atomic<bool> releasedByTest{false};
    std::atomic<bool> wokenByOther{false};
    std::thread writer([&] {
        writerTid = ::gettid();
        const int fd = ::open(native.constData(), O_WRONLY | O_CLOEXEC);
        wokenByOther = !releasedByTest;
        if (fd >= 0)
            ::close(fd);
    });
    QTRY_VERIFY_WITH_TIMEOUT(writerTid != 0 && threadState(writerTid) == 'S', 5000);

    SerialLink link;
    link.setPort(name);
    const QString failure = openFailure(link);

    releasedByTest = true;
    const int reader = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    if (reader >= 0)
        ::close(reader);

    QCOMPARE(failure, openError(ENOTTY));
    QVERIFY(!wokenByOther);
}

void TestSerialLinkOpen::refusesWithoutPermission()
{
    if (::geteuid() == 0)
        QSKIP("root opens any device whatever its mode");
    PtyPair pty;
    QVERIFY2(pty.open(), qPrintable(pty.errorString()));
    QVERIFY(::chmod(QFile::encodeName(pty.devicePath()).constData(), 0) == 0);
    SerialLink link;
    link.setPort(pty.devicePath());
    QCOMPARE(openFailure(link), openError(EACCES));
    QVERIFY(!link.connected());
}

void TestSerialLinkOpen::refusesPortHeldByAnotherProgram()
{
    PtyPair pty;
    QVERIFY2(pty.open(), qPrintable(pty.errorString()));
    QProcess holder;
    holder.start(QStringLiteral(PORT_HOLDER), {QStringLiteral("qserialport"), pty.devicePath()});
    QVERIFY(holder.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(holder.canReadLine() || holder.state() != QProcess::Running, 5000);
    QCOMPARE(holder.readLine().trimmed(), QByteArray("open"));

    SerialLink link;
    link.setPort(pty.devicePath());
    QCOMPARE(openFailure(link), openError(EBUSY));
    QVERIFY(!link.connected());

    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(5000));
    QCOMPARE(openFailure(link), QString());
    QVERIFY(link.connected());
}

void TestSerialLinkOpen::setsLineOnOpen()
{
    PtyPair pty;
    QVERIFY2(pty.open(), qPrintable(pty.errorString()));
    // Start from a line set up the way the link must not leave it.
    termios tio{};
    QCOMPARE(::tcgetattr(pty.deviceFd(), &tio), 0);
    tio.c_lflag |= ICANON | ECHO | ISIG;
    tio.c_oflag |= OPOST | ONLCR;
    tio.c_iflag |= IXON | IXOFF | ICRNL;
    tio.c_cflag = (tio.c_cflag & ~CSIZE) | CS7 | PARENB | CSTOPB | CRTSCTS;
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    QCOMPARE(::tcsetattr(pty.deviceFd(), TCSANOW, &tio), 0);

    SerialLink link;
    link.setPort(pty.devicePath());
    link.open();
    QVERIFY(link.connected());

    QCOMPARE(::tcgetattr(pty.deviceFd(), &tio), 0);
    QCOMPARE(::cfgetispeed(&tio), speed_t(B57600));
    QCOMPARE(::cfgetospeed(&tio), speed_t(B57600));
    QCOMPARE(tio.c_cflag & CSIZE, tcflag_t(CS8));
    QCOMPARE(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
    QVERIFY(tio.c_cflag & CREAD);
    QCOMPARE(tio.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP), tcflag_t(0));
    QCOMPARE(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), tcflag_t(0));
    QCOMPARE(tio.c_oflag & OPOST, tcflag_t(0));
}

void TestSerialLinkOpen::refusesPseudoTerminalMaster_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("/dev/ptmx") << "ptmx";
    QTest::newRow("a link to /dev/ptmx") << "link";
    QTest::newRow("an open master by its descriptor") << "descriptor";
}

// Opening /dev/ptmx makes a new terminal and hands out its controller side: the device end, not
// a port.
void TestSerialLinkOpen::refusesPseudoTerminalMaster()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    PtyPair pty;
    QVERIFY2(pty.open(), qPrintable(pty.errorString()));
    QString name = QStringLiteral("/dev/ptmx");
    if (kind == QLatin1String("link")) {
        name = dir.filePath(QStringLiteral("pad"));
        QVERIFY(QFile::link(QStringLiteral("/dev/ptmx"), name));
    } else if (kind == QLatin1String("descriptor")) {
        name = QStringLiteral("/proc/self/fd/%1").arg(pty.masterFd());
    }
    SerialLink link;
    link.setPort(name);
    QCOMPARE(openFailure(link), openError(ENOTTY));
    QVERIFY(!link.connected());
}

void TestSerialLinkOpen::lineWithoutModemControlIsNoError()
{
    PtyPair pty;
    QVERIFY2(pty.open(), qPrintable(pty.errorString()));
    int bits = TIOCM_DTR | TIOCM_RTS;
    QVERIFY2(::ioctl(pty.deviceFd(), TIOCMBIC, &bits) != 0, "a pty was expected to refuse DTR/RTS");

    SerialLink link;
    link.setPort(pty.devicePath());
    QCOMPARE(openFailure(link), QString());
    QVERIFY(link.connected());
}

void TestSerialLinkOpen::setPortWhileOpenRaises()
{
    PtyPair pty;
    QVERIFY2(pty.open(), qPrintable(pty.errorString()));
    SerialLink link;
    link.setPort(pty.devicePath());
    link.open();
    try {
        link.setPort(QStringLiteral("ttyUSB0"));
        QFAIL("setPort while open must raise");
    } catch (const EComPort& e) {
        QCOMPARE(
            QString::fromStdString(e.what()),
            QStringLiteral("Port cannot be changed while open (win error code: %1)").arg(EBUSY));
        QCOMPARE(e.code(), EBUSY);
    }
    QCOMPARE(link.port(), pty.devicePath());
    QVERIFY(link.connected());

    link.close();
    link.close();
    QVERIFY(!link.connected());
    link.setPort(QStringLiteral("ttyUSB0"));
    QCOMPARE(link.port(), QStringLiteral("ttyUSB0"));
}

QTEST_GUILESS_MAIN(TestSerialLinkOpen)
#include "tst_serial_link_open.moc"
