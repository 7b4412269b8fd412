// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// "B1,...,B8": exactly eight decimal bytes 0..255. On failure returns nothing and describes why
// in *error when given.
std::optional<QByteArray> parseReport(const QString& text, QString* error = nullptr);

// "N,N,...": one or more positive decimal sizes.
std::optional<QList<int>> parseSizeList(const QString& text, QString* error = nullptr);

// The report as comma-separated decimal byte values, e.g. "115,90,255,255,128,128,128,128".
QString formatReport(const QByteArray& report);
