// SPDX-License-Identifier: MIT
#include "memory_usage.h"

#include <QByteArray>
#include <QFile>

namespace
{
// Reads two sizes from /proc/self/status. A field is found by its name between a line break and a
// colon, and one that is absent or not a number gives -1.
qint64 fieldKb(const QByteArray& status, const QByteArray& name)
{
    const qsizetype at = status.indexOf("\n" + name + ":");
    if (at < 0)
        return -1;
    const qsizetype end = status.indexOf('\n', at + 1);
    // The 2 stands for the line break and the colon around the name. "VmRSS:   1234 kB" leaves "
    // 1234 kB", which trimming and chopping turn into 1234.
    QByteArray value = status.mid(at + name.size() + 2, end < 0 ? -1 : end - at - name.size() - 2);
    value = value.trimmed();
    if (value.endsWith(" kB"))
        value.chop(3);
    bool ok = false;
    const qint64 kb = value.trimmed().toLongLong(&ok);
    return ok ? kb : -1;
}
} // namespace

MemoryUsage memoryUsage()
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Prefixed with a line break so that the first field matches like the others.
    const QByteArray status = "\n" + file.readAll();
    return {fieldKb(status, "VmHWM"), fieldKb(status, "VmRSS")};
}
