// SPDX-License-Identifier: MIT
#include "port_holders.h"

#include <QByteArray>

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{

// Unix98 pseudo-terminals: masters are opened through 5:2, slaves are 136..143. The BSD-style
// pairs use 2 for masters and 3 for slaves.
constexpr unsigned kPtmxMajor = 5;
constexpr unsigned kPtmxMinor = 2;
constexpr unsigned kBsdMasterMajor = 2;
constexpr unsigned kBsdSlaveMajor = 3;
constexpr unsigned kSlaveMajorFirst = 136;
constexpr unsigned kSlaveMajorLast = 143;

long slaveIndex(dev_t device)
{
    const unsigned maj = major(device);
    if (maj < kSlaveMajorFirst || maj > kSlaveMajorLast)
        return -1;
    return long(maj - kSlaveMajorFirst) * 256 + long(minor(device));
}

bool isDigits(const char* name)
{
    if (!*name)
        return false;
    for (; *name; ++name) {
        if (*name < '0' || *name > '9')
            return false;
    }
    return true;
}

// The device number of what a descriptor of another process refers to. Only nodes under /dev are
// looked at: stat() through /proc/PID/fd reaches the file itself, and a file on a hung network
// or FUSE mount would stall the caller.
bool deviceOfFd(const QByteArray& fdPath, dev_t* device)
{
    char target[256];
    const ssize_t length = ::readlink(fdPath.constData(), target, sizeof target - 1);
    if (length < 5 || std::strncmp(target, "/dev/", 5) != 0)
        return false;
    struct stat info {
    };
    if (::stat(fdPath.constData(), &info) != 0 || !S_ISCHR(info.st_mode))
        return false;
    *device = info.st_rdev;
    return true;
}

long masterIndex(const QByteArray& procDir, const char* fdName)
{
    const QByteArray infoPath = procDir + "/fdinfo/" + fdName;
    const int fd = ::open(infoPath.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[1024];
    const ssize_t length = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (length <= 0)
        return -1;
    text[length] = '\0';
    const char* found = std::strstr(text, "tty-index:");
    return found ? std::strtol(found + 10, nullptr, 10) : -1;
}

struct Holding {
    bool device = false;
    bool master = false;
};

Holding holdingOf(const char* pid, dev_t device, long index, int ignoredFd)
{
    Holding holding;
    const QByteArray procDir = QByteArray("/proc/") + pid;
    const QByteArray fdDir = procDir + "/fd";
    DIR* dir = ::opendir(fdDir.constData());
    if (!dir)
        return holding;
    while (const dirent* entry = ::readdir(dir)) {
        dev_t held = 0;
        if (!isDigits(entry->d_name) || std::atoi(entry->d_name) == ignoredFd ||
            !deviceOfFd(fdDir + '/' + entry->d_name, &held))
            continue;
        if (held == device)
            holding.device = true;
        else if (index >= 0 && isPseudoTerminalMaster(held) &&
                 masterIndex(procDir, entry->d_name) == index)
            holding.master = true;
        if (holding.device && (holding.master || index < 0))
            break;
    }
    ::closedir(dir);
    return holding;
}

} // namespace

bool isPseudoTerminalSlave(dev_t device)
{
    return slaveIndex(device) >= 0 || major(device) == kBsdSlaveMajor;
}

bool isPseudoTerminalMaster(dev_t device)
{
    return (major(device) == kPtmxMajor && minor(device) == kPtmxMinor) ||
           major(device) == kBsdMasterMajor;
}

pid_t findPortHolder(dev_t device, int ownFd)
{
    const pid_t self = ::getpid();
    const long index = slaveIndex(device);
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return 0;
    pid_t found = 0;
    while (const dirent* entry = ::readdir(proc)) {
        if (!isDigits(entry->d_name))
            continue;
        const pid_t pid = pid_t(std::atol(entry->d_name));
        const Holding holding = holdingOf(entry->d_name, device, index, pid == self ? ownFd : -1);
        if (holding.device && !holding.master) {
            found = pid;
            break;
        }
    }
    ::closedir(proc);
    return found;
}
