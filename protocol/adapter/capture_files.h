// SPDX-License-Identifier: MIT
#pragma once

#include "bus_capture.h"

#include <QList>
#include <QString>

// A capture is this many exchanges, asked one after the other: each record's frame takes 20 ms
// of the line, so more than one in a batch would outlast the answer's time limit.
inline constexpr int kCaptureExchanges = 8;

// The table's file beside the dump: FILE.txt.
QString captureTablePath(const QString& vcdPath);
// The dump as FILE and the table as FILE.txt, each whole or not at all. False, with why, when
// either cannot be written.
bool writeCaptureFiles(const QString& vcdPath, const QList<BusCapture>& exchanges, QString* why);
