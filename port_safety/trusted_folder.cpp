// SPDX-License-Identifier: MIT
#include "trusted_folder.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

bool isPrivateDirectory(const QString& path)
{
    struct stat info {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

bool isTrustedPortFolder(const QString& folder)
{
    const QString clean = QDir::cleanPath(folder);
    if (!QDir::isAbsolutePath(clean) || clean == QLatin1String("/"))
        return false;
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    const QString parent = slash == 0 ? QStringLiteral("/") : clean.left(slash);
    return isPrivateDirectory(clean) && isPrivateDirectory(parent);
}
