// SPDX-License-Identifier: MIT
#pragma once

#include "stats.h"

class BenchRig;

// The display's share of an answer on its own, with no line in between: Show answer followed by
// Answer done on the monitor window, `count` times with a changing answer. Microseconds each.
Summary measureDisplayAlone(BenchRig& rig, int count);
