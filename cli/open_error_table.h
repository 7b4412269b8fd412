// SPDX-License-Identifier: MIT
#pragma once

#include <span>

// One row of the README's table of error numbers: the number as the system reports it (errno on
// Linux, GetLastError() on Windows), its meaning word for word, the remedy worded for a
// terminal ("PORT" stands for the port's name).
struct OpenErrorRow {
    int code;
    const char* meaning;
    const char* remedy;
};

// This system's rows; each system has a file of its own.
std::span<const OpenErrorRow> openErrorRows();

// When this system's link takes a lost port up again, worded to end a sentence.
const char* reopenCondition();
