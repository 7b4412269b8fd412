// SPDX-License-Identifier: MIT
#pragma once

#include "line_loss.h"

#include <QByteArray>
#include <QString>

class EComPort;

// What the system's error number in "(win error code: N)" means for a port, as the README's
// table of error numbers says it, and what to do about it; empty for a number the table lacks.
struct PortErrorMeaning {
    QByteArray meaning;
    QByteArray remedy; // "PORT" stands for the port's name
};
PortErrorMeaning portErrorMeaning(int code);

// One line, newline included: the port, the link's message, and the meaning and remedy where
// the table has them:
//   psxpad-cli: cannot open /dev/ttyUSB0: Unable to open com port (win error code: 16):
//   busy: another program holds the port; fuser -v /dev/ttyUSB0 names it, ...
QByteArray openErrorLine(const QString& port, const EComPort& error);

// The line for a device that went away while polling.
QByteArray lossLine(const QString& port, const LineLoss& loss);
