// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// "AMD EPYC 7B13, 15 cores": the CPU model from /proc/cpuinfo and the cores this process may use.
QString machineDescription();
