// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// Names ordered as a person reads them: runs of digits by their value, so "COM2" comes before
// "COM10", the rest letter by letter without regard to case. Names that differ only in case or
// in leading zeros still have a fixed order, so sorting is stable across calls.
bool naturalLess(const QString& a, const QString& b);

void sortNaturally(QStringList& names);
