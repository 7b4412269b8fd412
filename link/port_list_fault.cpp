// SPDX-License-Identifier: MIT
#include "port_list_fault.h"

#include "port_list.h"

#include <QtGlobal>

namespace
{
std::function<void(const QString&)> g_report;
}

void setPortListFaultReport(std::function<void(const QString& message)> report)
{
    g_report = std::move(report);
}

void reportPortListFault(const QString& message)
{
    if (g_report)
        g_report(message);
    else
        qWarning("%s", qPrintable(message));
}
