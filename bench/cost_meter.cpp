// SPDX-License-Identifier: MIT
#include "cost_meter.h"

#include "bench_clock.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <dirent.h>

// Measures a stretch of work by subtracting the readings begin() stores from fresh ones in end().
// The readings nest: the slow walk through the server's /proc entries comes first in begin() and
// last in end(), which keeps its cost out of this process's own CPU and wall figures. end() stores
// nothing, so repeated calls all measure from the same begin().
void CostMeter::begin()
{
    m_serverUs = m_serverPid > 0 ? otherProcessCpuUs(m_serverPid) : -1;
    m_wallUs = monotonicUs();
    m_cpuUs = processCpuUs();
}

CostSample CostMeter::end() const
{
    CostSample s;
    s.cpuUs = processCpuUs() - m_cpuUs;
    s.wallUs = monotonicUs() - m_wallUs;
    if (m_serverUs >= 0) {
        const qint64 now = otherProcessCpuUs(m_serverPid);
        s.serverUs = now >= 0 ? now - m_serverUs : -1;
    }
    return s;
}

qint64 schedstatRunNs(const char* line)
{
    char* end = nullptr;
    const long long ns = std::strtoll(line, &end, 10);
    // Without digits strtoll leaves end at line, which tells a missing number from a real 0.
    if (end == line || ns < 0)
        return -1;
    return ns;
}

qint64 otherProcessCpuUs(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = ::opendir(tasks.c_str());
    if (!dir)
        return -1;
    qint64 totalNs = 0;
    bool any = false;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        FILE* file = std::fopen((tasks + '/' + entry->d_name + "/schedstat").c_str(), "r");
        if (!file)
            continue;
        char line[128] = {};
        const qint64 ns = std::fgets(line, sizeof line, file) ? schedstatRunNs(line) : -1;
        std::fclose(file);
        if (ns >= 0) {
            totalNs += ns;
            any = true;
        }
    }
    ::closedir(dir);
    return any ? totalNs / 1000 : -1;
}
