// SPDX-License-Identifier: MIT
#pragma once

#include "cost_meter.h"

#include <QString>

class BenchRig;

struct ExitRun {
    CostSample flood;         // the tool's cost over the measured second of the flood
    qint64 floodBytes = 0;    // written by the device meanwhile
    qint64 floodPolls = 0;    // polls the device saw meanwhile
    qint64 clickToBoxUs = -1; // Kilép clicked -> the information box shown
    qint64 okToClosedUs = -1; // the box's OK clicked -> the main window closed
    QString error;
};

// The device floods as fast as the pseudo-terminal takes bytes, the poll timer running. After
// warmupMs the tool's cost is measured for measureMs; then Kilép and the box's OK are clicked
// through the X server (xdotool), the way a user does, and the exit procedure is timed. The rig
// has ended when this returns.
ExitRun runExitUnderFlood(BenchRig& rig, pid_t serverPid, int warmupMs, int measureMs);
