// SPDX-License-Identifier: MIT
#include "port_announcer.h"

#include <QDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

QByteArray readLink(const QByteArray& path)
{
    char target[4096];
    const ssize_t length = ::readlink(path.constData(), target, sizeof target);
    return length < 0 ? QByteArray() : QByteArray(target, length);
}

} // namespace

PortAnnouncer::PortAnnouncer(const QString& folder, const QString& name)
    : m_folder(QDir::cleanPath(folder)), m_name(name)
{
}

PortAnnouncer::~PortAnnouncer()
{
    withdraw();
}

bool PortAnnouncer::isValidName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && name != u"." && name != u".." &&
           !name.contains(QChar(0)) && !name.endsWith(u".lock");
}

QString PortAnnouncer::linkPath() const
{
    return m_folder + u'/' + m_name;
}

QString PortAnnouncer::lockPath() const
{
    return linkPath() + QStringLiteral(".lock");
}

bool PortAnnouncer::fail(const QString& what, int error)
{
    m_error =
        error ? QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(strerror(error))) : what;
    return false;
}

bool PortAnnouncer::checkFolder(const QString& path, bool stickyRootWillDo)
{
    struct stat info {
    };
    const QByteArray local = path.toLocal8Bit();
    if (::lstat(local.constData(), &info) != 0)
        return fail(QStringLiteral("cannot use %1").arg(path), errno);
    if (!S_ISDIR(info.st_mode))
        return fail(QStringLiteral("%1 is not a directory").arg(path), 0);
    if (stickyRootWillDo && info.st_uid == 0 && (info.st_mode & S_ISVTX))
        return true;
    if (info.st_uid != ::getuid())
        return fail(QStringLiteral("%1 belongs to another user").arg(path), 0);
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return fail(QStringLiteral("%1 may be written by other users").arg(path), 0);
    return true;
}

bool PortAnnouncer::prepareFolder()
{
    if (m_folder.isEmpty() || !QDir::isAbsolutePath(m_folder) || m_folder == u"/")
        return fail(
            QStringLiteral("the port folder must be an absolute path: \"%1\"").arg(m_folder), 0);
    // Each missing level is made by us, so none of them is ever wider than 0700.
    const QStringList parts = m_folder.split(u'/', Qt::SkipEmptyParts);
    QString path;
    for (const QString& part : parts) {
        path += u'/' + part;
        const QByteArray local = path.toLocal8Bit();
        if (::mkdir(local.constData(), 0700) != 0 && errno != EEXIST)
            return fail(QStringLiteral("cannot create %1").arg(path), errno);
    }
    // Whoever may write the folder above could swap ours for one of their own.
    const qsizetype slash = m_folder.lastIndexOf(u'/');
    const QString parent = slash == 0 ? QStringLiteral("/") : m_folder.left(slash);
    return checkFolder(m_folder, false) && checkFolder(parent, true);
}

bool PortAnnouncer::takeName()
{
    if (m_lockFd >= 0)
        return true;
    const QByteArray lock = lockPath().toLocal8Bit();
    // A lock file removed by its last holder between our open and our lock is a file nobody will
    // look at again: lock the one that is there.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd =
            ::open(lock.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0)
            return fail(QStringLiteral("cannot create %1").arg(lockPath()), errno);
        struct stat opened {
        };
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::getuid()) {
            ::close(fd);
            return fail(QStringLiteral("%1 is not a lock file of this user").arg(lockPath()), 0);
        }
        struct flock whole {
        };
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (::fcntl(fd, F_OFD_SETLK, &whole) != 0) {
            const int error = errno;
            char pid[32] = {};
            const ssize_t length = ::pread(fd, pid, sizeof pid - 1, 0);
            ::close(fd);
            if (error != EAGAIN && error != EACCES)
                return fail(QStringLiteral("cannot lock %1").arg(lockPath()), error);
            const QString holder =
                length > 0 ? QStringLiteral(" (pid %1)").arg(QString::fromLatin1(pid).trimmed())
                           : QString();
            return fail(QStringLiteral("%1 is in use by another running simulator%2")
                            .arg(linkPath(), holder),
                        0);
        }
        struct stat named {
        };
        if (::stat(lock.constData(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino) {
            const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
            // The pid only makes a refusal more helpful; the lock is what counts.
            const bool noted =
                ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) > 0;
            Q_UNUSED(noted);
            m_lockFd = fd;
            return true;
        }
        ::close(fd);
    }
    return fail(QStringLiteral("cannot lock %1: it keeps being replaced").arg(lockPath()), 0);
}

void PortAnnouncer::releaseName()
{
    if (m_lockFd < 0)
        return;
    // Removed while still locked, so a newcomer either finds our file locked or makes a new one.
    ::unlink(lockPath().toLocal8Bit().constData());
    ::close(m_lockFd);
    m_lockFd = -1;
}

bool PortAnnouncer::markAway()
{
    if (m_target.isEmpty())
        return true;
    return announce(m_folder + QStringLiteral("/.") + m_name + QStringLiteral(".away"));
}

bool PortAnnouncer::announce(const QString& devicePath)
{
    if (!isValidName(m_name))
        return fail(QStringLiteral("not a plain file name: \"%1\"").arg(m_name), 0);
    if (!prepareFolder() || !takeName())
        return false;
    const QByteArray link = linkPath().toLocal8Bit();
    struct stat info {
    };
    if (::lstat(link.constData(), &info) == 0 && !S_ISLNK(info.st_mode)) {
        releaseName();
        return fail(QStringLiteral("%1 exists and is not a symbolic link").arg(linkPath()), 0);
    }

    const QByteArray temporary = m_folder.toLocal8Bit() + "/." + m_name.toLocal8Bit() + ".new-" +
                                 QByteArray::number(qint64(::getpid()));
    const QByteArray target = devicePath.toLocal8Bit();
    ::unlink(temporary.constData());
    if (::symlink(target.constData(), temporary.constData()) != 0)
        return fail(QStringLiteral("cannot create a link in %1").arg(m_folder), errno);
    if (::rename(temporary.constData(), link.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return fail(QStringLiteral("cannot create %1").arg(linkPath()), error);
    }
    m_target = devicePath;
    m_error.clear();
    return true;
}

void PortAnnouncer::withdraw()
{
    if (m_target.isEmpty()) {
        releaseName();
        return;
    }
    const QByteArray link = linkPath().toLocal8Bit();
    // A link repointed by someone else since is theirs now.
    if (readLink(link) == m_target.toLocal8Bit())
        ::unlink(link.constData());
    m_target.clear();
    releaseName();
}

bool announceOnStdout(PortAnnouncer& announcer, const QString& devicePath)
{
    if (!announcer.announce(devicePath))
        return false;
    std::fprintf(stdout, "%s\n", qPrintable(announcer.linkPath()));
    std::fflush(stdout);
    return true;
}
