#include "terminal_probe.h"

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

int probeTerminal(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {
    };
    if (::stat(native.constData(), &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    if (!S_ISCHR(st.st_mode))
        return ENOTTY;

    const int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int result = 0;
    if (!::isatty(fd)) {
        result = errno;
    } else {
        // The kernel refuses a second opener of an exclusive terminal with EBUSY, except for
        // root; asking for the flag gives root the same answer.
        int exclusive = 0;
        if (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive)
            result = EBUSY;
    }
    ::close(fd);
    return result;
}
