// SPDX-License-Identifier: MIT
#include "report_files.h"

#include "record_json.h"
#include "report_html.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace
{
// The PDF of a long record takes well under a second; a stuck writer is not waited for.
constexpr int kPdfWaitMs = 30000;

bool writeWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}
} // namespace

ReportFiles::ReportFiles(const QString& file) : m_base(file)
{
    for (const char* ending : {".json", ".html", ".pdf"})
        if (m_base.endsWith(QLatin1String(ending)))
            m_base.chop(qsizetype(qstrlen(ending)));
}

std::optional<TestRecord> ReportFiles::kept() const
{
    QFile file(jsonPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return recordFromJson(file.readAll());
}

bool ReportFiles::writeJson(const TestRecord& record) const
{
    return writeWhole(jsonPath(), recordJson(record));
}

bool ReportFiles::writeHtml(const TestRecord& record) const
{
    return writeWhole(htmlPath(), reportHtml(record, FigureStyle::Svg).toUtf8());
}

QString ReportFiles::writePdf() const
{
    QString program = QDir(QCoreApplication::applicationDirPath()).filePath("psxpad-report");
    if (!QFileInfo(program).isExecutable() && !QFileInfo(program + ".exe").isExecutable())
        program = QStandardPaths::findExecutable(QStringLiteral("psxpad-report"));
    if (program.isEmpty())
        return QStringLiteral("psxpad-report is not installed beside psxpad-cli");
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(program, {jsonPath(), pdfPath()});
    if (!writer.waitForFinished(kPdfWaitMs)) {
        writer.kill();
        writer.waitForFinished();
        return QStringLiteral("psxpad-report did not finish");
    }
    if (writer.exitStatus() != QProcess::NormalExit || writer.exitCode() != 0)
        return QStringLiteral("psxpad-report failed");
    return {};
}
