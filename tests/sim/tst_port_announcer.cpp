// SPDX-License-Identifier: MIT
#include "announcer_child.h"
#include "port_announcer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Checks the announcing of a simulator's device under a fixed name: a symbolic link in a folder,
// with a lock file beside it that is held for as long as the name is in use. Each test that
// touches the disk works in a temporary folder of its own, calls announce(), and then looks at the
// link, the lock and the folder from outside. The device paths are only compared as link text and
// never opened, so they need not exist. Rival announcers run both in this process and in a child,
// which is ended by a signal.
class TestPortAnnouncer : public QObject
{
    Q_OBJECT
private slots:
    void createsPrivateFoldersAndTheLink();
    void repointsAndRemovesItsLink();
    void leavesALinkRepointedByAnotherAlone();
    void holdsItsLockWhileAnnounced();
    void refusesANameALiveAnnouncerHolds_data();
    void refusesANameALiveAnnouncerHolds();
    void replacesWhatAKilledAnnouncerLeft();
    void refusesUnsafeFolders_data();
    void refusesUnsafeFolders();
    void refusesANameTakenByAFile();
    void acceptsPlainNamesOnly_data();
    void acceptsPlainNamesOnly();
};

namespace
{

mode_t modeOf(const QString& path)
{
    // Zeroed so that a failed lstat yields mode 0, which matches none of the expected modes. lstat
    // describes a link itself, not its target.
    struct stat info {
    };
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

// Tested the way the port list tests it, without taking it.
bool isLocked(const QString& path)
{
    // Reading is enough, because the lock is only asked about. A file that cannot be opened counts
    // as unlocked, so callers who expect "not locked" check separately that it exists.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Zeroed because the kernel rejects an open-file-description request whose l_pid is not 0;
    // zero start and length also make the probe span the whole file.
    struct flock probe {
    };
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    // The kernel overwrites probe with a lock that stands in the way, or sets l_type to F_UNLCK if
    // there is none. The OFD form also sees a lock that this very process holds through another
    // descriptor, which plain F_GETLK would pass over.
    const bool locked = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

} // namespace

void TestPortAnnouncer::createsPrivateFoldersAndTheLink()
{
    QTemporaryDir temp;
    const QString folder = temp.path() + "/a/b/ports";
    PortAnnouncer announcer(folder, "sim0");
    QVERIFY2(announcer.announce("/dev/pts/77"), qPrintable(announcer.errorString()));
    QCOMPARE(announcer.linkPath(), folder + "/sim0");
    QCOMPARE(QFileInfo(announcer.linkPath()).symLinkTarget(), QStringLiteral("/dev/pts/77"));
    // Every folder that was missing on the way is private, not just the last one.
    for (const QString& made : {temp.path() + "/a", temp.path() + "/a/b", folder})
        QCOMPARE(modeOf(made), mode_t(0700));
    // Nothing is left behind but the link and its lock.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                    QDir::NoDotAndDotDot),
             (QStringList{"sim0", "sim0.lock"}));
    QCOMPARE(announcer.lockPath(), folder + "/sim0.lock");
    QCOMPARE(modeOf(announcer.lockPath()), mode_t(0600));
}

void TestPortAnnouncer::repointsAndRemovesItsLink()
{
    QTemporaryDir temp;
    QString link;
    {
        // The inner block ends the announcer's life, so the checks after it see what its
        // destructor leaves.
        PortAnnouncer announcer(temp.path(), "sim0");
        QVERIFY(announcer.announce("/dev/pts/77"));
        QVERIFY(announcer.announce("/dev/pts/78"));
        link = announcer.linkPath();
        QCOMPARE(QFileInfo(link).symLinkTarget(), QStringLiteral("/dev/pts/78"));
        // Two entries, the link and its lock: announcing a second time replaces the link and
        // leaves no temporary name behind.
        QCOMPARE(
            QDir(temp.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .size(),
            2);
    }
    // isSymLink() looks at the link itself; exists() would follow it and also say no for a link
    // that merely dangles.
    QVERIFY(!QFileInfo(link).isSymLink());
    // QDir leaves out links with a missing target unless System is given, so without it a
    // forgotten link could go unnoticed.
    QVERIFY(QDir(temp.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .isEmpty());
}

void TestPortAnnouncer::leavesALinkRepointedByAnotherAlone()
{
    QTemporaryDir temp;
    PortAnnouncer first(temp.path(), "sim0");
    QVERIFY(first.announce("/dev/pts/77"));
    // Plays another program that has taken over the name: withdraw() must compare the target
    // before it removes the link, yet still give up its own lock file.
    QVERIFY(QFile::remove(first.linkPath()));
    QVERIFY(QFile::link("/dev/pts/78", first.linkPath()));
    first.withdraw();
    QCOMPARE(QFileInfo(first.linkPath()).symLinkTarget(), QStringLiteral("/dev/pts/78"));
    QVERIFY(!QFileInfo::exists(first.lockPath()));
}

void TestPortAnnouncer::holdsItsLockWhileAnnounced()
{
    QTemporaryDir temp;
    PortAnnouncer announcer(temp.path(), "sim0");
    QVERIFY(announcer.announce("/dev/pts/77"));
    QVERIFY(isLocked(announcer.lockPath()));
    QFile lock(announcer.lockPath());
    QVERIFY(lock.open(QIODevice::ReadOnly));
    // The lock file holds the owner's pid and a newline, the same number that a refused rival
    // names in its error.
    QCOMPARE(lock.readAll(), QByteArray::number(qint64(::getpid())) + '\n');
    // Announcing anew, as after a hang-up, keeps the same lock.
    QVERIFY(announcer.announce("/dev/pts/78"));
    QVERIFY(isLocked(announcer.lockPath()));
    announcer.withdraw();
    QVERIFY(!QFileInfo::exists(announcer.lockPath()));
    // An announcer that has withdrawn can be used again, and takes a new lock.
    QVERIFY(announcer.announce("/dev/pts/79"));
    QVERIFY(isLocked(announcer.lockPath()));
}

void TestPortAnnouncer::refusesANameALiveAnnouncerHolds_data()
{
    QTest::addColumn<bool>("otherProcess");
    // Classic record locks never conflict within one process, so a lock that works between
    // processes could still let two announcers here share a name.
    QTest::newRow("in this process") << false;
    QTest::newRow("in another process") << true;
}

void TestPortAnnouncer::refusesANameALiveAnnouncerHolds()
{
    QFETCH(bool, otherProcess);
    QTemporaryDir temp;
    std::unique_ptr<PortAnnouncer> first;
    pid_t child = 0;
    if (otherProcess) {
        // The checks below rely on the child having announced by the time this returns.
        child = announceInChild(temp.path(), "sim0", "/dev/pts/77");
        QVERIFY(child > 0);
    } else {
        first = std::make_unique<PortAnnouncer>(temp.path(), "sim0");
        QVERIFY(first->announce("/dev/pts/77"));
    }
    const qint64 holder = otherProcess ? child : ::getpid();

    PortAnnouncer second(temp.path(), "sim0");
    QVERIFY(!second.announce("/dev/pts/78"));
    QCOMPARE(second.errorString(),
             QStringLiteral("%1 is in use by another running simulator (pid %2)")
                 .arg(second.linkPath())
                 .arg(holder));
    // The refused attempt must leave the holder's link and lock as they were.
    QCOMPARE(QFileInfo(second.linkPath()).symLinkTarget(), QStringLiteral("/dev/pts/77"));
    QVERIFY(isLocked(second.lockPath()));

    if (otherProcess) {
        QCOMPARE(::kill(child, SIGTERM), 0);
        // Waiting for the child makes sure its descriptors, and any lock on them, are gone before
        // the name is tried again.
        QCOMPARE(::waitpid(child, nullptr, 0), child);
    } else {
        first.reset();
    }
    // The same object that was refused succeeds now; a failed announce() does not spoil it.
    QVERIFY2(second.announce("/dev/pts/78"), qPrintable(second.errorString()));
    QCOMPARE(QFileInfo(second.linkPath()).symLinkTarget(), QStringLiteral("/dev/pts/78"));
}

// A simulator killed with SIGKILL leaves its link and its lock file, but not the lock.
void TestPortAnnouncer::replacesWhatAKilledAnnouncerLeft()
{
    QTemporaryDir temp;
    const pid_t child = announceInChild(temp.path(), "sim0", "/dev/pts/77");
    QVERIFY(child > 0);
    QCOMPARE(::kill(child, SIGKILL), 0);
    // The lock goes when the kernel closes the dead child's files, so the checks must wait for its
    // end.
    QCOMPARE(::waitpid(child, nullptr, 0), child);
    PortAnnouncer next(temp.path(), "sim0");
    QVERIFY(QFileInfo(next.linkPath()).isSymLink());
    // Needed before the next check, since isLocked() also says no for a missing file.
    QVERIFY(QFileInfo::exists(next.lockPath()));
    QVERIFY(!isLocked(next.lockPath()));

    QVERIFY2(next.announce("/dev/pts/78"), qPrintable(next.errorString()));
    QCOMPARE(QFileInfo(next.linkPath()).symLinkTarget(), QStringLiteral("/dev/pts/78"));
    QVERIFY(isLocked(next.lockPath()));
}

void TestPortAnnouncer::refusesUnsafeFolders_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a file") << "file";
    QTest::newRow("a symbolic link to a folder") << "symlink";
    QTest::newRow("writable by others") << "open";
    QTest::newRow("writable by its group") << "group";
    QTest::newRow("relative path") << "relative";
    QTest::newRow("the folder above writable by others") << "open parent";
    QTest::newRow("the folder above a symbolic link") << "symlink parent";
    QTest::newRow("of another user") << "owner";
    QTest::newRow("the folder above of another user") << "owner parent";
}

void TestPortAnnouncer::refusesUnsafeFolders()
{
    QFETCH(QString, kind);
    // Covers both "owner" rows, whose chown below would fail without root.
    if (kind.startsWith("owner") && ::geteuid() != 0)
        QSKIP("only root can give a folder to another user");
    QTemporaryDir temp;
    QString folder = temp.path() + "/ports";
    if (kind == "file") {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (kind == "symlink") {
        QVERIFY(QDir(temp.path()).mkdir("real"));
        QVERIFY(QFile::link(temp.path() + "/real", folder));
    } else if (kind == "open" || kind == "group" || kind == "owner") {
        QVERIFY(QDir(temp.path()).mkdir("ports"));
        // The owner row keeps the folder's mode, so ownership alone must cause the refusal. The
        // others use chmod, whose bits the umask does not trim; 0770 shows that write access for
        // the group is enough.
        if (kind == "owner")
            QVERIFY(::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
        else
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), kind == "open" ? 0777 : 0770) ==
                    0);
    } else if (kind == "open parent" || kind == "owner parent") {
        QVERIFY(QDir(temp.path()).mkpath("above/ports"));
        const QByteArray above = QFile::encodeName(temp.path() + "/above");
        // Only the folder above is altered here, so looking at the last folder alone would miss
        // it.
        if (kind == "owner parent")
            QVERIFY(::chown(above.constData(), 65534, 65534) == 0);
        else
            QVERIFY(::chmod(above.constData(), 0777) == 0);
        folder = temp.path() + "/above/ports";
    } else if (kind == "symlink parent") {
        // The path leads to a real folder through the link, so it would work if links were
        // followed.
        QVERIFY(QDir(temp.path()).mkpath("real/ports"));
        QVERIFY(QFile::link(temp.path() + "/real", temp.path() + "/above"));
        folder = temp.path() + "/above/ports";
    } else {
        folder = "relative/ports";
    }
    PortAnnouncer announcer(folder, "sim0");
    QVERIFY(!announcer.announce("/dev/pts/77"));
    QVERIFY(!announcer.errorString().isEmpty());
    QVERIFY(!QFileInfo(folder + "/sim0").isSymLink());
    QVERIFY(!QFileInfo::exists(folder + "/sim0.lock"));
    // This and the next check look behind the links of the two symlink rows: a refusal that came
    // only after writing through the link would leave its traces there.
    QVERIFY(!QFileInfo::exists(temp.path() + "/real/sim0"));
    QVERIFY(!QFileInfo::exists(temp.path() + "/real/ports/sim0"));
}

void TestPortAnnouncer::refusesANameTakenByAFile()
{
    QTemporaryDir temp;
    QFile file(temp.path() + "/sim0");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    PortAnnouncer announcer(temp.path(), "sim0");
    QVERIFY(!announcer.announce("/dev/pts/77"));
    QVERIFY(QFileInfo(file.fileName()).isFile());
    // A refusal must not leave a lock file behind either, whatever stage it came at.
    QVERIFY(!QFileInfo::exists(announcer.lockPath()));
}

void TestPortAnnouncer::acceptsPlainNamesOnly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "psxpad-sim0" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    // As a link name this would collide with the lock file of an announcer called sim0.
    QTest::newRow("the name of a lock") << "sim0.lock" << false;
}

void TestPortAnnouncer::acceptsPlainNamesOnly()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(PortAnnouncer::isValidName(name), valid);
}

QTEST_APPLESS_MAIN(TestPortAnnouncer)
#include "tst_port_announcer.moc"
