// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// The monotonic clock the adapter session runs on.
qint64 sessionNowMs();
