// SPDX-License-Identifier: MIT
#pragma once

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <sys/stat.h>

// One line per entry: what it is, its owner, mode, size and modification time, and for a regular
// file a hash of its content. Taken without opening anything but regular files, so a FIFO or a
// device is neither consumed nor woken.
inline QString describeEntry(const QString& path)
{
    struct stat st {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return path + QLatin1String(" missing");
    QString line = QStringLiteral("%1 mode=%2 uid=%3 gid=%4 size=%5 mtime=%6.%7 rdev=%8")
                       .arg(path)
                       .arg(st.st_mode, 0, 8)
                       .arg(st.st_uid)
                       .arg(st.st_gid)
                       .arg(st.st_size)
                       .arg(st.st_mtim.tv_sec)
                       .arg(st.st_mtim.tv_nsec)
                       .arg(st.st_rdev);
    if (S_ISREG(st.st_mode)) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            line += QLatin1String(" sha1=") +
                    QString::fromLatin1(
                        QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex());
    } else if (S_ISLNK(st.st_mode)) {
        line += QLatin1String(" -> ") + QFile::symLinkTarget(path);
    }
    return line;
}

// Every entry below a folder, the folder itself included, in a stable order.
inline QStringList snapshotFolder(const QString& folder)
{
    QStringList lines{describeEntry(folder)};
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        lines.append(describeEntry(it.next()));
    lines.sort();
    return lines;
}

// The names and kinds in a folder, without times: for a system folder whose entries others may
// touch but that nobody should add to.
inline QStringList listFolder(const QString& folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        names.append(it.fileName() + (it.fileInfo().isDir() ? QLatin1String("/") : QString()));
    }
    names.sort();
    return names;
}
