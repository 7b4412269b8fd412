// SPDX-License-Identifier: MIT
#pragma once

#include "ecomport.h"

#include <QMetaType>
#include <QString>

// The device went from under the line: a read failed or the device hung up. What is known is
// the system's error number; the report is worded as the program has always worded it,
// "ReadFile function failed (win error code: 5)".
struct LineLoss {
    int code = 0;

    static QString reason() { return QString::fromLatin1(ComPortReason::Read); }
    QString message() const
    {
        return QString::fromStdString(EComPort::message(ComPortReason::Read, code));
    }
    friend bool operator==(const LineLoss&, const LineLoss&) = default;
};
Q_DECLARE_METATYPE(LineLoss)
