// SPDX-License-Identifier: MIT
#include "machine_info.h"

#include <QFile>
#include <QStringList>
#include <QThread>

QString machineDescription()
{
    QString model = QStringLiteral("unknown CPU");
    QFile file(QStringLiteral("/proc/cpuinfo"));
    // Files in /proc report no size, so they are read whole rather than line by line.
    if (file.open(QIODevice::ReadOnly)) {
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            if (line.startsWith(QLatin1String("model name"))) {
                model = line.section(QLatin1Char(':'), 1).trimmed();
                break;
            }
        }
    }
    return QStringLiteral("%1, %2 cores").arg(model).arg(QThread::idealThreadCount());
}
