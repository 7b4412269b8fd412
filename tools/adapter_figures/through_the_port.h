// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The simulated adapter program as a client sees it: polls written to its port, answers read
// back, in real time; and the processor time the program takes while it waits.
void throughThePort(const QString& program, const QString& firmware, int polls);
