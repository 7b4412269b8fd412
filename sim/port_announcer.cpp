#include "port_announcer.h"

#include <QDir>

#include <cerrno>
#include <cstring>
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
           !name.contains(QChar(0));
}

QString PortAnnouncer::linkPath() const
{
    return m_folder + u'/' + m_name;
}

bool PortAnnouncer::fail(const QString& what, int error)
{
    m_error =
        error ? QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(strerror(error))) : what;
    return false;
}

bool PortAnnouncer::prepareFolder()
{
    if (m_folder.isEmpty() || !QDir::isAbsolutePath(m_folder))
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
    struct stat info {
    };
    const QByteArray local = m_folder.toLocal8Bit();
    if (::lstat(local.constData(), &info) != 0)
        return fail(QStringLiteral("cannot use %1").arg(m_folder), errno);
    if (!S_ISDIR(info.st_mode))
        return fail(QStringLiteral("%1 is not a directory").arg(m_folder), 0);
    if (info.st_uid != ::getuid())
        return fail(QStringLiteral("%1 belongs to another user").arg(m_folder), 0);
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return fail(QStringLiteral("%1 may be written by other users").arg(m_folder), 0);
    return true;
}

bool PortAnnouncer::announce(const QString& devicePath)
{
    if (!isValidName(m_name))
        return fail(QStringLiteral("not a plain file name: \"%1\"").arg(m_name), 0);
    if (!prepareFolder())
        return false;
    const QByteArray link = linkPath().toLocal8Bit();
    struct stat info {
    };
    if (::lstat(link.constData(), &info) == 0 && !S_ISLNK(info.st_mode))
        return fail(QStringLiteral("%1 exists and is not a symbolic link").arg(linkPath()), 0);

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
    if (m_target.isEmpty())
        return;
    const QByteArray link = linkPath().toLocal8Bit();
    // A link repointed by someone else since is theirs now.
    if (readLink(link) == m_target.toLocal8Bit())
        ::unlink(link.constData());
    m_target.clear();
}
