// SPDX-License-Identifier: MIT
#include "port_argument.h"

#include <QByteArray>
#include <QFile>

#ifndef _WIN32
#include <climits>
#include <cstdlib>
#endif

QString portFromArguments(int argc, char* argv[], const QString& parsed)
{
#ifdef _WIN32
    // Windows hands the arguments over as UTF-16: nothing was lost.
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return parsed;
#else
    for (int i = argc - 1; i > 0; --i) {
        const QByteArray raw(argv[i]);
        if (QFile::decodeName(raw) != parsed)
            continue;
        if (QFile::encodeName(parsed) == raw)
            return parsed;
        char resolved[PATH_MAX];
        if (!::realpath(raw.constData(), resolved))
            return parsed;
        const QByteArray target(resolved);
        const QString name = QFile::decodeName(target);
        return QFile::encodeName(name) == target ? name : parsed;
    }
    return parsed;
#endif
}
