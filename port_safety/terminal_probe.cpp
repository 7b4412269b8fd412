// SPDX-License-Identifier: MIT
#include "terminal_probe.h"

#include "port_holders.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

QString devicePathForPort(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return name;
    return QStringLiteral("/dev/") + name;
}

int checkOpenedTerminal(int fd)
{
    if (!::isatty(fd))
        return errno;
    struct stat info {
    };
    if (::fstat(fd, &info) != 0)
        return errno;
    // Only a controller side has a terminal number of its own to give.
    unsigned number = 0;
    if (isPseudoTerminalMaster(info.st_rdev) || ::ioctl(fd, TIOCGPTN, &number) == 0)
        return ENOTTY;
    return 0;
}

int probeTerminal(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {
    };
    if (::stat(native.constData(), &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    if (!S_ISCHR(st.st_mode) || isPseudoTerminalMaster(st.st_rdev))
        return ENOTTY;

    const int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int result = checkOpenedTerminal(fd);
    // /dev/tty and /dev/console stand for another terminal: the one the program was started from,
    // which its shell holds. Holders are looked for on the terminal behind the name.
    dev_t device = st.st_rdev;
    unsigned int behind = 0;
    if (::ioctl(fd, TIOCGDEV, &behind) == 0)
        device = dev_t(behind);
    if (result == 0 && findPortHolder(device, fd) != 0)
        result = EBUSY;
    int exclusive = 0;
    if (result == 0 && ::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive) {
        // The kernel lets only root past the flag, and root sees every process: with no holder
        // found, the flag was left by a program that was killed while it held the port.
        if (::ioctl(fd, TIOCNXCL) != 0)
            result = EBUSY;
    }
    ::close(fd);
    return result;
}
