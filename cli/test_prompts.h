// SPDX-License-Identifier: MIT
#pragma once

#include "test_step.h"

#include <QByteArray>

// What psxpad-cli --test asks the person to do at a step, one line, newline included.
QByteArray stepPrompt(const TestStep& step, int index, int count);
// The keys, once at the start.
QByteArray testKeysLine();
