// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The port as the system must be given it. On Linux a name is bytes, and one that is not text
// in the locale's encoding (a byte of Latin-1 in a UTF-8 system) does not survive the way into
// a QString: such a name is followed to the device it leads to, whose name does. Elsewhere, and
// for every name that is text, the parsed name as it is.
QString portFromArguments(int argc, char* argv[], const QString& parsed);
