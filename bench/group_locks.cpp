// SPDX-License-Identifier: MIT
#include "group_locks.h"

#include <QDir>
#include <QFile>
#include <QSet>

QList<pid_t> groupMembers(pid_t group)
{
    QList<pid_t> members;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const pid_t pid = pid_t(entry.toLongLong(&number));
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (name) state ppid pgrp ...: the name may hold spaces and brackets.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields.at(2).toLongLong() == group)
            members.append(pid);
    }
    return members;
}

void removeLocksOf(const QList<pid_t>& pids)
{
    if (pids.isEmpty())
        return;
    // Where Qt's serial port puts its locks on Debian; /var/lock is usually a link to /run/lock.
    QSet<QString> folders;
    for (const char* folder : {"/var/lock", "/run/lock"})
        if (const QString real = QDir(QLatin1String(folder)).canonicalPath(); !real.isEmpty())
            folders.insert(real);
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList({QStringLiteral("LCK..*")}, QDir::Files)) {
            QFile lock(dir.filePath(name));
            if (!lock.open(QIODevice::ReadOnly))
                continue;
            const pid_t holder = pid_t(lock.readLine().trimmed().toLongLong());
            lock.close();
            if (holder > 0 && pids.contains(holder))
                lock.remove();
        }
    }
}
