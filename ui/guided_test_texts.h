// SPDX-License-Identifier: MIT
#pragma once

#include "test_step.h"

#include <QString>

// The guided test window's texts, Hungarian as the other windows'.
QString stepTitleHu(const TestStep& step);
QString stepPromptHu(const TestStep& step);
QString stepResultHu(const TestStep& step);
QString stepFiguresHu(const TestStep& step);
