// SPDX-License-Identifier: MIT
#pragma once

#include "test_record.h"

#include <QString>

// The report as a PDF, laid out by Qt's text document from the same page as the HTML file,
// with the figures drawn. Needs a QGuiApplication. False when the file cannot be written.
bool writeReportPdf(const TestRecord& record, const QString& path);
