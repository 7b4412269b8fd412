// SPDX-License-Identifier: MIT
// Port names that cannot be opened, typed into the connection window the way a user would. Each
// is refused with the system's own reason, touches nothing on disk and leaves the window ready
// for a good port.
//
// The row for a port the user may not open needs a user that is not root. Run as root, the row
// runs again in a child of this binary under uid 65534 through setpriv(1), against a terminal
// owned by root with mode 0600.
#include "answer_text.h"
#include "holder_process.h"
#include "open_failure.h"
#include "path_snapshot.h"
#include "pty_pair.h"
#include "sim_controller.h"
#include "window_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const char* const kDeniedPortVar = "PSXPAD_DENIED_PORT";
const char* const kDeniedRow = "port the user may not open";
constexpr uid_t kNobody = 65534;

// A name of exactly 4096 characters made of short folder names, so that it is the whole path,
// not one of its parts, that is too long.
QString pathOfLength(const QString& folder, int length)
{
    QString name = folder + QLatin1Char('/');
    while (name.size() + 9 < length)
        name += QStringLiteral("psxpad00/");
    return name + QString(length - name.size(), QLatin1Char('x'));
}

} // namespace

class TestBadPortNames : public QObject
{
    Q_OBJECT
private slots:
    void badPortName_data();
    void badPortName();

private:
    void deniedAsRoot();
};

void TestBadPortNames::badPortName_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("code");
    QTest::newRow("missing path") << "missing" << ENOENT;
    QTest::newRow("empty text") << "empty" << ENOENT;
    QTest::newRow("directory") << "directory" << EISDIR;
    QTest::newRow("regular file") << "file" << ENOTTY;
    QTest::newRow("/dev/null") << "null" << ENOTTY;
    QTest::newRow("FIFO") << "fifo" << ENOTTY;
    QTest::newRow("port another program holds") << "held" << EBUSY;
    QTest::newRow("port held without a lock file") << "held plain" << EBUSY;
    // Opening it would make a new terminal and hand out its controller side.
    QTest::newRow("/dev/ptmx") << "ptmx" << ENOTTY;
    QTest::newRow(kDeniedRow) << "denied" << EACCES;
    QTest::newRow("4096 characters") << "long" << ENAMETOOLONG;
    QTest::newRow("newline after a good port") << "newline" << ENOENT;
    // A bare name is looked up among the devices, so this is /dev/.. .
    QTest::newRow("..") << "dotdot" << EISDIR;
}

void TestBadPortNames::badPortName()
{
    QFETCH(QString, kind);
    QFETCH(int, code);
    if (kind == QLatin1String("denied") && ::geteuid() == 0)
        return deniedAsRoot();

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString name;
    // What the name points to outside the test's folder, to be found unchanged afterwards.
    QString outside;
    PtyPair pty;
    std::unique_ptr<HolderProcess> holder;
    int fifo = -1;
    const QByteArray fifoData("\x31\x00\xff", 3);

    if (kind == QLatin1String("missing")) {
        name = dir.filePath(QStringLiteral("ttyUSB0"));
    } else if (kind == QLatin1String("directory")) {
        name = dir.filePath(QStringLiteral("ports"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ports")));
    } else if (kind == QLatin1String("file")) {
        name = dir.filePath(QStringLiteral("ttyS0"));
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\x00\xff not a port\n", 14));
    } else if (kind == QLatin1String("null")) {
        name = outside = QStringLiteral("/dev/null");
    } else if (kind == QLatin1String("fifo")) {
        name = dir.filePath(QStringLiteral("pad"));
        QVERIFY(::mkfifo(QFile::encodeName(name).constData(), 0600) == 0);
        // Held open for both ends, with bytes in it that must still be there afterwards.
        fifo = ::open(QFile::encodeName(name).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(fifo >= 0);
        QCOMPARE(::write(fifo, fifoData.constData(), size_t(fifoData.size())),
                 ssize_t(fifoData.size()));
    } else if (kind.startsWith(QLatin1String("held"))) {
        QVERIFY2(pty.open(), qPrintable(pty.errorString()));
        name = outside = pty.devicePath();
        // Plain: with open(2) alone, as a terminal program that takes no lock would.
        holder = std::make_unique<HolderProcess>();
        QVERIFY(holder->start(kind.endsWith(QLatin1String("plain")) ? QStringLiteral("plain")
                                                                    : QStringLiteral("link"),
                              name));
        QCOMPARE(holder->said(), QStringLiteral("open"));
    } else if (kind == QLatin1String("ptmx")) {
        name = outside = QStringLiteral("/dev/ptmx");
    } else if (kind == QLatin1String("denied")) {
        name = outside = qEnvironmentVariable(kDeniedPortVar);
        if (name.isEmpty()) {
            QVERIFY2(pty.open(), qPrintable(pty.errorString()));
            name = outside = pty.devicePath();
            QVERIFY(::chmod(QFile::encodeName(name).constData(), 0) == 0);
        }
    } else if (kind == QLatin1String("long")) {
        name = pathOfLength(dir.path(), 4096);
        QCOMPARE(name.size(), 4096);
    } else if (kind == QLatin1String("newline")) {
        QVERIFY2(pty.open(), qPrintable(pty.errorString()));
        const QString good = dir.filePath(QStringLiteral("pad"));
        QVERIFY(QFile::link(pty.devicePath(), good));
        name = good + QLatin1Char('\n');
        outside = pty.devicePath();
    } else if (kind == QLatin1String("dotdot")) {
        name = QStringLiteral("..");
    }

    const QStringList folderBefore = snapshotFolder(dir.path());
    const QStringList devBefore = listFolder(QStringLiteral("/dev"));
    const QString outsideBefore = outside.isEmpty() ? QString() : describeEntry(outside);

    Windows w;
    ReportRecorder reports;
    w.connectTo(name);
    QCOMPARE(w.form1->ComboBox1->currentText(), name);
    QCOMPARE(reports.texts, QStringList{ErrorReport::text(openError(code))});

    QCOMPARE(snapshotFolder(dir.path()), folderBefore);
    QCOMPARE(listFolder(QStringLiteral("/dev")), devBefore);
    if (!outside.isEmpty())
        QCOMPARE(describeEntry(outside), outsideBefore);
    if (fifo >= 0) {
        QByteArray left(16, '\0');
        const ssize_t n = ::read(fifo, left.data(), size_t(left.size()));
        ::close(fifo);
        QCOMPARE(left.left(qMax<ssize_t>(n, 0)), fifoData);
    }

    const QString problem = notReadyForAnotherPort(w);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    // The user picks a good port next, and it works.
    SimController sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    sim.setReport(numberedReport(code));
    w.connectTo(sim.devicePath());
    // What was reported says why, when the good port did not open.
    QVERIFY2(w.form1->ComPort1.connected(), qPrintable(sim.devicePath() + QStringLiteral(": ") +
                                                       reports.texts.join(QStringLiteral("; "))));
    QVERIFY(w.form2->isVisible());
    QVERIFY(!w.form1->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(w.form2->Edit1->text(), answerText(sim.report()), 3000);
    QCOMPARE(reports.texts.size(), 1);
}

// Root opens any terminal whatever its mode, so the row goes to an unprivileged child.
void TestBadPortNames::deniedAsRoot()
{
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        QSKIP("running as root and setpriv(1) is missing: no user to be refused");
    const QStringList drop{QStringLiteral("--reuid=%1").arg(kNobody),
                           QStringLiteral("--regid=%1").arg(kNobody),
                           QStringLiteral("--clear-groups")};
    if (QProcess::execute(setpriv, drop + QStringList{QStringLiteral("true")}) != 0)
        QSKIP("running as root and setpriv cannot drop to uid 65534 here");

    PtyPair pty;
    QVERIFY2(pty.open(), qPrintable(pty.errorString()));
    const QByteArray path = QFile::encodeName(pty.devicePath());
    QVERIFY(::chown(path.constData(), 0, 0) == 0);
    QVERIFY(::chmod(path.constData(), 0600) == 0);
    const QString before = describeEntry(pty.devicePath());

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kDeniedPortVar), pty.devicePath());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(
        setpriv,
        drop + QStringList{QCoreApplication::applicationFilePath(),
                           QStringLiteral("badPortName:%1").arg(QString::fromLatin1(kDeniedRow))});
    QVERIFY(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("PASS   : TestBadPortNames::badPortName(%1)")
                                 .arg(QString::fromLatin1(kDeniedRow))),
             qPrintable(output));
    QCOMPARE(describeEntry(pty.devicePath()), before);
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TestBadPortNames test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_bad_port_names.moc"
