// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Full polls of a DualShock 2 with pressure on, at each bus clock the board can make, in
// simulated time: how long the 25-byte answer takes, beside the wire time of its bytes and the
// pad exchange it waits for.
void fullPollFigures(const QString& firmware, int polls);

// A multitap of four DualShock 2s read whole: one tap poll, and four slot polls in one write,
// against the wire time of their bytes.
void multitapPollFigures(const QString& firmware, int polls);
