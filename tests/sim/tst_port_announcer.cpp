#include "port_announcer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TestPortAnnouncer : public QObject
{
    Q_OBJECT
private slots:
    void createsPrivateFoldersAndTheLink();
    void repointsAndRemovesItsLink();
    void leavesALinkRepointedByAnotherAlone();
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
    struct stat info {
    };
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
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
    for (const QString& made : {temp.path() + "/a", temp.path() + "/a/b", folder})
        QCOMPARE(modeOf(made), mode_t(0700));
    // Nothing is left behind but the link.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                    QDir::NoDotAndDotDot),
             QStringList{"sim0"});
}

void TestPortAnnouncer::repointsAndRemovesItsLink()
{
    QTemporaryDir temp;
    QString link;
    {
        PortAnnouncer announcer(temp.path(), "sim0");
        QVERIFY(announcer.announce("/dev/pts/77"));
        QVERIFY(announcer.announce("/dev/pts/78"));
        link = announcer.linkPath();
        QCOMPARE(QFileInfo(link).symLinkTarget(), QStringLiteral("/dev/pts/78"));
        QCOMPARE(
            QDir(temp.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .size(),
            1);
    }
    QVERIFY(!QFileInfo(link).isSymLink());
}

void TestPortAnnouncer::leavesALinkRepointedByAnotherAlone()
{
    QTemporaryDir temp;
    PortAnnouncer first(temp.path(), "sim0");
    QVERIFY(first.announce("/dev/pts/77"));
    {
        PortAnnouncer second(temp.path(), "sim0");
        QVERIFY(second.announce("/dev/pts/78"));
        first.withdraw();
        QCOMPARE(QFileInfo(second.linkPath()).symLinkTarget(), QStringLiteral("/dev/pts/78"));
    }
    QVERIFY(!QFileInfo(first.linkPath()).isSymLink());
}

void TestPortAnnouncer::refusesUnsafeFolders_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a file") << "file";
    QTest::newRow("a symbolic link to a folder") << "symlink";
    QTest::newRow("writable by others") << "open";
    QTest::newRow("relative path") << "relative";
}

void TestPortAnnouncer::refusesUnsafeFolders()
{
    QFETCH(QString, kind);
    QTemporaryDir temp;
    QString folder = temp.path() + "/ports";
    if (kind == "file") {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (kind == "symlink") {
        QVERIFY(QDir(temp.path()).mkdir("real"));
        QVERIFY(QFile::link(temp.path() + "/real", folder));
    } else if (kind == "open") {
        QVERIFY(QDir(temp.path()).mkdir("ports"));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
    } else {
        folder = "relative/ports";
    }
    PortAnnouncer announcer(folder, "sim0");
    QVERIFY(!announcer.announce("/dev/pts/77"));
    QVERIFY(!announcer.errorString().isEmpty());
    QVERIFY(!QFileInfo(folder + "/sim0").isSymLink());
    QVERIFY(!QFileInfo::exists(temp.path() + "/real/sim0"));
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
}

void TestPortAnnouncer::acceptsPlainNamesOnly()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(PortAnnouncer::isValidName(name), valid);
}

QTEST_APPLESS_MAIN(TestPortAnnouncer)
#include "tst_port_announcer.moc"
