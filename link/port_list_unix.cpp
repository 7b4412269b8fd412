// SPDX-License-Identifier: MIT
#include "port_list.h"

#include "announcement_folder.h"
#include "trusted_folder.h"

#include <QFile>
#include <QSerialPortInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr char kLockSuffix[] = ".lock";

// A simulator holds a lock on <name>.lock for as long as it runs. The lock is only tested, never
// taken, so a simulator starting at this moment is not turned away.
bool isHeldByLiveSimulator(const QByteArray& lockPath)
{
    const int fd = ::open(lockPath.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {
    };
    struct flock probe {
    };
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    const bool live = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                      info.st_uid == ::getuid() && ::fcntl(fd, F_OFD_GETLK, &probe) == 0 &&
                      probe.l_type != F_UNLCK;
    ::close(fd);
    return live;
}

QStringList liveSimulatedPorts()
{
    const QString folder = simulatedPortFolder();
    if (!isTrustedPortFolder(folder))
        return {};
    const QByteArray native = QFile::encodeName(folder);
    DIR* dir = ::opendir(native.constData());
    if (!dir)
        return {};
    QStringList ports;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith('.') || name.endsWith(kLockSuffix))
            continue;
        const QByteArray link = native + '/' + name;
        struct stat info {
        };
        // A link whose simulator is gone is not followed at all: the terminal number it names
        // may belong to another program by now.
        if (::lstat(link.constData(), &info) != 0 || !S_ISLNK(info.st_mode) ||
            !isHeldByLiveSimulator(link + kLockSuffix))
            continue;
        if (::stat(link.constData(), &info) == 0)
            ports << QFile::decodeName(link);
    }
    ::closedir(dir);
    ports.sort();
    return ports;
}

} // namespace

QStringList availablePortNames()
{
    QStringList names;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : ports)
        names << info.systemLocation();
    return names + liveSimulatedPorts();
}
