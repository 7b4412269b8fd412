// SPDX-License-Identifier: MIT
#pragma once

#include "test_step.h"

#include <QString>

// A step's figures and verdict in one line of English, as psxpad-cli prints them and the report
// lists them: "pressed in 3 answers", "lightest 12, hardest 255, bands soft medium hard" ...
QString stepFiguresText(const TestStep& step);
// "passed", "FAILED: stick_noise_at_most, others_pressed (L1)", "skipped", ...
QString stepVerdictText(const TestStep& step);
// "button Cross", "pressure r2", "stick left", "motor small", "bus 250 kHz".
QString stepTitle(const TestStep& step);
