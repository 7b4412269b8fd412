// SPDX-License-Identifier: MIT
#include "name_identity.h"

#include "port_holders.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The same limit the kernel puts on following links.
constexpr int kMaxLinks = 40;

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArray();
    return path.left(slash + 1);
}

} // namespace

bool NameIdentity::File::sameFileAs(const File& other) const
{
    return dev == other.dev && ino == other.ino && ctime.tv_sec == other.ctime.tv_sec &&
           ctime.tv_nsec == other.ctime.tv_nsec && link == other.link && target == other.target;
}

NameIdentity NameIdentity::of(const QByteArray& path)
{
    NameIdentity identity;
    QByteArray current = path;
    for (int step = 0; step <= kMaxLinks && !current.isEmpty(); ++step) {
        struct stat info {
        };
        if (::lstat(current.constData(), &info) != 0)
            return identity;
        File file;
        file.dev = info.st_dev;
        file.ino = info.st_ino;
        file.ctime = info.st_ctim;
        file.link = S_ISLNK(info.st_mode);
        file.pseudoTerminal = S_ISCHR(info.st_mode) && isPseudoTerminalSlave(info.st_rdev);
        if (file.link) {
            char text[PATH_MAX];
            const ssize_t length = ::readlink(current.constData(), text, sizeof text);
            if (length <= 0)
                return identity;
            file.target = QByteArray(text, length);
        }
        identity.m_chain.append(file);
        if (!file.link) {
            identity.m_complete = true;
            return identity;
        }
        current = file.target.startsWith('/') ? file.target : folderOf(current) + file.target;
    }
    return identity;
}

bool NameIdentity::isCreatedAnewSince(const NameIdentity& before) const
{
    if (!m_complete)
        return false;
    for (qsizetype i = 0; i < m_chain.size(); ++i) {
        const File& now = m_chain.at(i);
        if (i < before.m_chain.size() && now.sameFileAs(before.m_chain.at(i)))
            continue;
        return !now.pseudoTerminal;
    }
    return false;
}
