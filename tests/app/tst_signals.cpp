// SPDX-License-Identifier: MIT
#include "Unit3.h"
#include "scripted_adapter.h"
#include "sim_controller.h"
#include "start_up.h"
#include "window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QSocketNotifier>
#include <QTest>

#include <unistd.h>

#include <csignal>
#include <cstdio>

// SIGTERM, SIGINT and SIGHUP end the program in order, whatever it is doing: the poll timer
// stops, the link closes (so no lock file is left behind) and the exit code is 0. The program
// runs as start-up runs it, in a child process of this test, connected to a simulator here.

namespace
{

// Where QSerialPort may keep its lock files.
const QStringList kLockFolders{"/var/lock",       "/run/lock", "/etc/locks", "/var/spool/locks",
                               "/var/spool/uucp", "/tmp",      "/var/tmp",   "/var/lock/lockdev"};

// Lock files of the device that name the process as their holder. Another program's stale lock
// may name a process number that the system has given to this one since: only the device's own
// lock counts.
QStringList locksHeldBy(qint64 pid, const QString& device)
{
    // Named as the serial port names it: the path below /dev, or the whole path, '/' as '_'.
    QString path = device.startsWith(QLatin1String("/dev/")) ? device.mid(5) : device;
    const QString own = QStringLiteral("LCK..") + path.replace(QLatin1Char('/'), QLatin1Char('_'));
    QStringList held;
    for (const QString& folder : kLockFolders) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList({QStringLiteral("LCK..*")}, QDir::Files)) {
            if (name != own)
                continue;
            QFile lock(dir.filePath(name));
            if (lock.open(QIODevice::ReadOnly) && lock.readLine().trimmed().toLongLong() == pid)
                held << lock.fileName();
        }
    }
    return held;
}

} // namespace

class TestSignals : public QObject
{
    Q_OBJECT
private slots:
    void endInOrder_data();
    void endInOrder();
    void everyEndingLeavesTheAdapterAsFound_data();
    void everyEndingLeavesTheAdapterAsFound();
};

void TestSignals::endInOrder_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("during");
    QTest::newRow("SIGTERM while polling") << int(SIGTERM) << "polling";
    QTest::newRow("SIGINT while polling") << int(SIGINT) << "polling";
    QTest::newRow("SIGHUP while polling") << int(SIGHUP) << "polling";
    QTest::newRow("SIGTERM during an error report") << int(SIGTERM) << "report";
    QTest::newRow("SIGTERM during the exit box") << int(SIGTERM) << "exit";
}

void TestSignals::endInOrder()
{
    QFETCH(int, number);
    QFETCH(QString, during);
    SimController sim;
    QVERIFY(sim.start());
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), sim.devicePath(), during});
    QVERIFY(child.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine() || child.state() == QProcess::NotRunning, 10000);
    QCOMPARE(child.readLine(), QByteArray("ready\n"));
    QTRY_VERIFY_WITH_TIMEOUT(sim.clientOpen(), 2000);
    const QStringList locks = locksHeldBy(child.processId(), sim.devicePath());

    ::kill(pid_t(child.processId()), number);
    QTRY_VERIFY_WITH_TIMEOUT(child.state() == QProcess::NotRunning, 5000);
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(child.readAll(), QByteArray("at the end: timer stopped, link closed\n"));
    for (const QString& lock : locks)
        QVERIFY2(!QFile::exists(lock), qPrintable(lock + QStringLiteral(" is left behind")));
    QTRY_VERIFY_WITH_TIMEOUT(!sim.clientOpen(), 2000);
}

// psxpad's own adapter with the large motor running and pressure on: whatever ends the program
// stops both motors and puts the adapter back as it was found before the port closes. Each row:
// a signal sent to it, or what it does itself.
void TestSignals::everyEndingLeavesTheAdapterAsFound_data()
{
    QTest::addColumn<int>("number"); // 0: no signal
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("SIGTERM") << int(SIGTERM) << "motors" << 0;
    QTest::newRow("SIGINT") << int(SIGINT) << "motors" << 0;
    QTest::newRow("SIGHUP") << int(SIGHUP) << "motors" << 0;
    QTest::newRow("the connection window closed by the window manager")
        << 0 << "motors, then close the connection window" << 0;
    QTest::newRow("an error report answered with Cancel")
        << 0 << "motors, then an error cancelled" << 1;
}

void TestSignals::everyEndingLeavesTheAdapterAsFound()
{
    QFETCH(int, number);
    QFETCH(QString, ending);
    QFETCH(int, exitCode);
    ScriptedAdapter adapter;
    QVERIFY(adapter.start());
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), adapter.devicePath(), ending});
    QVERIFY(child.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine() || child.state() == QProcess::NotRunning, 10000);
    QCOMPARE(child.readLine(), QByteArray("ready\n"));
    QTRY_COMPARE_WITH_TIMEOUT(adapter.motors, (MotorState{false, 200}), 2000);
    QVERIFY(adapter.pressure);

    if (number)
        ::kill(pid_t(child.processId()), number);
    else
        child.write("end\n");
    QTRY_VERIFY_WITH_TIMEOUT(child.state() == QProcess::NotRunning, 5000);
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), exitCode);
    QCOMPARE(adapter.motors, MotorState{});
    QCOMPARE(adapter.motorChanges.last(), MotorState{});
    // The window had asked for pressure; the adapter is back as it was found.
    QVERIFY(!adapter.pressure);
    QCOMPARE(adapter.mode, PadMode::AnalogLocked);
}

namespace
{

void sayReady()
{
    std::puts("ready");
    std::fflush(stdout);
}

// The child ends itself the way asked once a line comes on its stdin.
void endWhenTold(const QString& how)
{
    if (!how.contains(QLatin1String(", then ")))
        return;
    auto* told = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
    QObject::connect(told, &QSocketNotifier::activated, [told, how] {
        told->setEnabled(false);
        if (how.endsWith(QLatin1String("close the connection window"))) {
            Form1->close();
        } else {
            ErrorReport::setBoxHook([](QMessageBox& box) {
                QTimer::singleShot(0, &box, [&box] { box.button(QMessageBox::Cancel)->click(); });
            });
            ErrorReport::show(QStringLiteral("planted"));
        }
    });
}

// The pad window start-up made; no global names it.
TForm3* padWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* pad = qobject_cast<TForm3*>(window))
            return pad;
    return nullptr;
}

// The child: connects to the port, gets into the state asked for, says so and waits.
int runChild(const QString& port, const QString& during)
{
    return runStartUp(*qApp, [port, during](TForm1& form1) {
        QTimer::singleShot(0, &form1, [&form1, port, during] {
            form1.ComboBox1->setEditText(port);
            form1.Button1->click();
            if (!form1.ComPort1.connected())
                QCoreApplication::exit(3);
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
                std::printf("at the end: timer %s, link %s\n",
                            Form2->Timer1->isActive() ? "running" : "stopped",
                            Form1->ComPort1.connected() ? "open" : "closed");
                std::fflush(stdout);
            });
            if (during == QLatin1String("report")) {
                ErrorReport::setBoxHook(
                    [](QMessageBox& box) { QTimer::singleShot(0, &box, sayReady); });
                QTimer::singleShot(0, [] { ErrorReport::show(QStringLiteral("planted")); });
            } else if (during == QLatin1String("exit")) {
                auto* look = new QTimer(qApp);
                QObject::connect(look, &QTimer::timeout, [look] {
                    if (QApplication::activeModalWidget()) {
                        look->stop();
                        sayReady();
                    }
                });
                look->start(5);
                QTimer::singleShot(0, [] { Form2->Button1->click(); });
            } else if (during.startsWith(QLatin1String("motors"))) {
                auto* look = new QTimer(qApp);
                QObject::connect(look, &QTimer::timeout, [look] {
                    TForm3* pad = padWindow();
                    if (pad && pad->isVisible() && pad->pressureMeasuringBox->isEnabled()) {
                        look->stop();
                        pad->largeMotorSlider->setValue(200);
                        sayReady();
                    }
                });
                look->start(5);
                endWhenTold(during);
            } else {
                sayReady();
            }
        });
    });
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--child")
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestSignals test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_signals.moc"
