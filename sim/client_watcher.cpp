// SPDX-License-Identifier: MIT
#include "client_watcher.h"

#include <cstdlib>
#include <dirent.h>
#include <unistd.h>

namespace
{

bool holds(qint64 pid, const QByteArray& devicePath, int ignoredFd, bool self)
{
    const QByteArray folder = "/proc/" + QByteArray::number(pid) + "/fd";
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return false;
    bool found = false;
    char target[256];
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        if (self && std::atoi(entry->d_name) == ignoredFd)
            continue;
        const QByteArray link = folder + '/' + entry->d_name;
        const ssize_t length = ::readlink(link.constData(), target, sizeof target);
        if (length == devicePath.size() && QByteArray::fromRawData(target, length) == devicePath) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace

ClientWatcher::ClientWatcher(QObject* parent) : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &ClientWatcher::check);
}

void ClientWatcher::watch(const QString& devicePath, int ignoredFd, int intervalMs)
{
    m_path = devicePath.toLocal8Bit();
    m_ignoredFd = ignoredFd;
    m_pid = 0;
    if (intervalMs > 0)
        m_timer.start(intervalMs);
    else
        m_timer.stop();
}

void ClientWatcher::stop()
{
    m_timer.stop();
    if (m_pid > 0) {
        const qint64 was = m_pid;
        m_pid = 0;
        emit clientChanged(false, was);
    }
}

qint64 ClientWatcher::findHolder(const QByteArray& devicePath, int ignoredFd, qint64 preferredPid)
{
    const qint64 self = ::getpid();
    if (preferredPid > 0 && holds(preferredPid, devicePath, ignoredFd, preferredPid == self))
        return preferredPid;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return 0;
    qint64 found = 0;
    while (const dirent* entry = ::readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        const qint64 pid = std::atoll(entry->d_name);
        if (pid != preferredPid && holds(pid, devicePath, ignoredFd, pid == self)) {
            found = pid;
            break;
        }
    }
    ::closedir(proc);
    return found;
}

void ClientWatcher::check()
{
    const qint64 holder = findHolder(m_path, m_ignoredFd, m_pid);
    if (holder == m_pid)
        return;
    // A hand-over from one program to another reads as a close followed by an open.
    if (m_pid > 0) {
        const qint64 was = m_pid;
        m_pid = 0;
        emit clientChanged(false, was);
    }
    if (holder > 0) {
        m_pid = holder;
        emit clientChanged(true, holder);
    }
}

QString clientNote(bool open, qint64 pid)
{
    return open ? QStringLiteral("port opened by pid %1").arg(pid) : QStringLiteral("port closed");
}
