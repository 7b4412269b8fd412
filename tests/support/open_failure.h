// SPDX-License-Identifier: MIT
#pragma once

#include "ecomport.h"
#include "serial_link.h"

#include <QString>

// The text SerialLink raises when the system refuses the port with errno `code`.
inline QString openError(int code)
{
    return QStringLiteral("Unable to open com port (win error code: %1)").arg(code);
}

// Returns the message of the EComPort that open() raised, or an empty string.
inline QString openFailure(SerialLink& link)
{
    try {
        link.open();
    } catch (const EComPort& e) {
        return QString::fromStdString(e.what());
    }
    return {};
}
