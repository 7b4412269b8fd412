// SPDX-License-Identifier: MIT
// psxpad-report RECORD.json OUT.pdf: the PDF of a guided test's record, for psxpad-cli, which
// loads QtCore alone. Runs without a screen: on Linux the text is laid out on Qt's offscreen
// platform; Windows' own platform opens no window either, and gives the system's fonts, which
// the offscreen one there does not know.
#include "record_json.h"
#include "report_pdf.h"

#include <QFile>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
#ifndef Q_OS_WIN
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fputs("usage: psxpad-report RECORD.json OUT.pdf\n", stderr);
        return 2;
    }
    QFile in(args[1]);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "psxpad-report: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    const std::optional<TestRecord> record = recordFromJson(in.readAll());
    if (!record) {
        std::fprintf(stderr, "psxpad-report: %s is not a test record of version %d\n",
                     qPrintable(args[1]), kRecordFormatVersion);
        return 1;
    }
    if (!writeReportPdf(*record, args[2])) {
        std::fprintf(stderr, "psxpad-report: cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
