// SPDX-License-Identifier: MIT
#pragma once

#include "test_record.h"

#include <QString>

#include <optional>

// --report FILE: the record as FILE.json, written whenever a step ends so that nothing is lost
// when the program or the adapter goes away, and the report as FILE.html and FILE.pdf. FILE may
// be given with any of the three endings.
class ReportFiles
{
public:
    explicit ReportFiles(const QString& file);

    QString jsonPath() const { return m_base + ".json"; }
    QString htmlPath() const { return m_base + ".html"; }
    QString pdfPath() const { return m_base + ".pdf"; }

    // What an earlier run kept, when the file holds a record this program reads.
    std::optional<TestRecord> kept() const;
    // Written whole or not at all: a run killed while writing leaves the previous record.
    bool writeJson(const TestRecord& record) const;
    bool writeHtml(const TestRecord& record) const;
    // The PDF needs QtGui, which psxpad-cli does not load: psxpad-report, beside psxpad-cli,
    // makes it from the JSON file. An empty text when it was made, else why not.
    QString writePdf() const;

private:
    QString m_base;
};
