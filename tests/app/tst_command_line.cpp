// SPDX-License-Identifier: MIT
#include "psxpad_version.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{

// The environment of a machine without a graphical session.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    return env;
}

// Whether the process has its own handler for the signal, from the kernel's account of it.
bool catches(qint64 pid, int number)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (number - 1)) & 1;
    }
    return false;
}

// A display number that no X server on this machine listens on, by socket file or abstract name.
int unservedDisplayNumber()
{
    QFile unix(QStringLiteral("/proc/net/unix"));
    const QByteArray sockets = unix.open(QIODevice::ReadOnly) ? unix.readAll() : QByteArray();
    for (int number = 7700;; ++number) {
        const QByteArray name = "/tmp/.X11-unix/X" + QByteArray::number(number);
        if (!QFile::exists(QString::fromLatin1(name)) && !sockets.contains(name + '\n'))
            return number;
    }
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void unreachableDisplay_data();
    void unreachableDisplay();
    void toolkitOptionsReachTheToolkit_data();
    void toolkitOptionsReachTheToolkit();
};

// What the program says and how it ends, started without a display.
void TestCommandLine::answers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const QString usage = QStringLiteral("Usage: psxpad");
    const QString noDisplay = QStringLiteral("needs a graphical session (X11 or Wayland)");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QString();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << QString();
    // As every Windows program takes it, and psxpad-cli too.
    QTest::newRow("/?") << QStringList{"/?"} << 0 << usage << QString();
    QTest::newRow("--version") << QStringList{"--version"} << 0
                               << QStringLiteral("psxpad " PSXPAD_VERSION "\n") << QString();
    QTest::newRow("help after a toolkit option")
        << QStringList{"-style", "Fusion", "--help"} << 0 << usage << QString();
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 2 << QString()
                                    << QStringLiteral("unknown option '--frobnicate'");
    QTest::newRow("unknown single-dash option")
        << QStringList{"-x"} << 2 << QString() << QStringLiteral("unknown option '-x'");
    QTest::newRow("an argument") << QStringList{"/dev/ttyUSB0"} << 2 << QString()
                                 << QStringLiteral("unexpected argument '/dev/ttyUSB0'");
    QTest::newRow("toolkit option without its value")
        << QStringList{"-platform"} << 2 << QString()
        << QStringLiteral("option '-platform' needs a value");
    QTest::newRow("--log without its file")
        << QStringList{"--log"} << 2 << QString() << QStringLiteral("option '--log' needs a file");
    QTest::newRow("--log= without its file")
        << QStringList{"--log="} << 2 << QString() << QStringLiteral("option '--log' needs a file");
    QTest::newRow("--log twice") << QStringList{"--log", "/dev/null", "--log=/dev/null"} << 2
                                 << QString() << QStringLiteral("option '--log' given twice");
    QTest::newRow("--log into a folder that is not there")
        << QStringList{"--log", "/nonexistent/psxpad/line.log"} << 1 << QString()
        << QStringLiteral("cannot write the line log /nonexistent/psxpad/line.log");
    QTest::newRow("--log taken, then no display")
        << QStringList{"--log", "/dev/null"} << 1 << QString() << noDisplay;
    QTest::newRow("no display") << QStringList{} << 1 << QString() << noDisplay;
    QTest::newRow("no display, toolkit option")
        << QStringList{"-style", "Fusion"} << 1 << QString() << noDisplay;
}

void TestCommandLine::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcess psxpad;
    psxpad.setProcessEnvironment(withoutDisplay());
    psxpad.start(QStringLiteral(PSXPAD_BIN), arguments);
    QVERIFY(psxpad.waitForFinished(10000));
    const QString stdOut = QString::fromLocal8Bit(psxpad.readAllStandardOutput());
    const QString stdErr = QString::fromLocal8Bit(psxpad.readAllStandardError());
    QCOMPARE(psxpad.exitStatus(), QProcess::NormalExit);
    QVERIFY2(psxpad.exitCode() == exitCode, qPrintable(stdErr));
    if (arguments == QStringList{"--version"})
        QCOMPARE(stdOut, out);
    else
        QVERIFY2(stdOut.contains(out), qPrintable(stdOut));
    QVERIFY2(stdErr.contains(err), qPrintable(stdErr));
    if (exitCode == 2)
        QVERIFY2(stdErr.contains(QLatin1String("Usage: psxpad")), "the usage follows");
}

// Where nothing answers on a display named by the environment, the program says so in its own
// words alone, without the toolkit's lines about plugins and reinstalling, and ends with 1.
void TestCommandLine::unreachableDisplay_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QString>("named");
    const QString freeDisplay = QStringLiteral(":%1").arg(unservedDisplayNumber());
    QTest::newRow("X display number no server has")
        << freeDisplay << QString() << QStringLiteral("DISPLAY=%1").arg(freeDisplay);
    QTest::newRow("X socket path that is not there")
        << QStringLiteral("/nonexistent/psxpad-x11:0") << QString()
        << QStringLiteral("DISPLAY=/nonexistent/psxpad-x11:0");
    QTest::newRow("Wayland name with no socket")
        << QString() << QStringLiteral("psxpad-nothing-here")
        << QStringLiteral("WAYLAND_DISPLAY=psxpad-nothing-here");
    QTest::newRow("Wayland socket left by a compositor that is gone")
        << QString() << QStringLiteral("stale") << QStringLiteral("WAYLAND_DISPLAY=stale");
    QTest::newRow("both, neither answers")
        << freeDisplay << QStringLiteral("psxpad-nothing-here")
        << QStringLiteral("WAYLAND_DISPLAY=psxpad-nothing-here, DISPLAY=%1").arg(freeDisplay);
}

void TestCommandLine::unreachableDisplay()
{
    QFETCH(QString, display);
    QFETCH(QString, wayland);
    QFETCH(QString, named);
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    // A socket file that nothing listens on any more: connecting is refused.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(stale >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(runtime.filePath(QStringLiteral("stale")));
    QVERIFY(size_t(path.size()) < sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    QCOMPARE(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);

    QProcessEnvironment env = withoutDisplay();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    if (!display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display);
    if (!wayland.isEmpty())
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), wayland);
    QProcess psxpad;
    psxpad.setProcessEnvironment(env);
    psxpad.start(QStringLiteral(PSXPAD_BIN), QStringList{});
    QVERIFY(psxpad.waitForFinished(10000));
    const QString stdErr = QString::fromLocal8Bit(psxpad.readAllStandardError());
    QCOMPARE(psxpad.exitStatus(), QProcess::NormalExit);
    QCOMPARE(psxpad.exitCode(), 1);
    const QString expected =
        QStringLiteral("psxpad: needs a graphical session (X11 or Wayland), and the one named "
                       "could not be reached (%1).\n"
                       "Start it from a desktop session, or check that the display server or "
                       "compositor runs.\n")
            .arg(named);
    QCOMPARE(stdErr, expected);
}

// The toolkit's own options are left to it: with -platform the program runs without a display,
// until a signal ends it.
void TestCommandLine::toolkitOptionsReachTheToolkit_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("-platform") << QStringList{"-platform", "offscreen"};
    QTest::newRow("--platform and more") << QStringList{
        "--platform", "offscreen", "-style", "Fusion", "-qwindowtitle", "pad", "-reverse"};
}

void TestCommandLine::toolkitOptionsReachTheToolkit()
{
    QFETCH(QStringList, arguments);
    QProcess psxpad;
    psxpad.setProcessEnvironment(withoutDisplay());
    psxpad.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    psxpad.start(QStringLiteral(PSXPAD_BIN), arguments);
    QVERIFY(psxpad.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(
        catches(psxpad.processId(), SIGTERM) || psxpad.state() == QProcess::NotRunning, 10000);
    QVERIFY2(psxpad.state() == QProcess::Running,
             qPrintable(QStringLiteral("ended with %1").arg(psxpad.exitCode())));
    ::kill(pid_t(psxpad.processId()), SIGTERM);
    QVERIFY(psxpad.waitForFinished(5000));
    QCOMPARE(psxpad.exitStatus(), QProcess::NormalExit);
    QCOMPARE(psxpad.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
