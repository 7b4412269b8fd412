// SPDX-License-Identifier: MIT
#include "cpu_time.h"

#include <QDir>
#include <QFile>

qint64 processCpuUs()
{
    return clockUs(CLOCK_PROCESS_CPUTIME_ID);
}

qint64 otherProcessCpuUs(pid_t pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    qint64 totalNs = 0;
    bool any = false;
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks + QLatin1Char('/') + task + QStringLiteral("/schedstat"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The first field: nanoseconds on the CPU.
        bool ok = false;
        const qint64 ns = file.readLine().split(' ').value(0).toLongLong(&ok);
        if (ok) {
            totalNs += ns;
            any = true;
        }
    }
    return any ? totalNs / 1000 : -1;
}

void CostMeter::begin()
{
    m_start.serverUs = m_serverPid > 0 ? otherProcessCpuUs(m_serverPid) : -1;
    m_start.wallUs = monotonicUs();
    m_start.cpuUs = processCpuUs();
}

CostSample CostMeter::end() const
{
    CostSample s;
    s.cpuUs = processCpuUs() - m_start.cpuUs;
    s.wallUs = monotonicUs() - m_start.wallUs;
    if (m_start.serverUs >= 0) {
        const qint64 now = otherProcessCpuUs(m_serverPid);
        s.serverUs = now >= 0 ? now - m_start.serverUs : -1;
    }
    return s;
}
