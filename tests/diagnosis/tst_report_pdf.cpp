// SPDX-License-Identifier: MIT
#include "button_table.h"
#include "guided_test.h"
#include "record_json.h"
#include "report_html.h"
#include "report_pdf.h"
#include "step_text.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <numbers>

namespace
{

ControllerState answer(int id, int lx, int ly, std::initializer_list<PadButton> pressed = {})
{
    std::uint8_t data[2] = {0xff, 0xff};
    for (PadButton b : pressed) {
        const ButtonRow& row = buttonRow(b);
        data[row.answerByte - 3] &= std::uint8_t(~(1u << row.bit));
    }
    QByteArray bytes;
    for (int v : {id, 0x5a, int(data[0]), int(data[1]), 128, 128, lx, ly})
        bytes.append(char(v));
    return decodeAnswer(bytes);
}

// A DualShock 2's record with a pressure step and a stick step measured, a stuck button, and
// the rest skipped or not done.
TestRecord measuredRecord()
{
    GuidedTest test;
    test.begin(PadKind::DualShock2, {true, 2, 0x3f, 0x0e});
    test.record().serial = QStringLiteral("SN-77");
    test.record().note = QStringLiteral("Cross contact cleaned");
    test.record().date = QDateTime(QDate(2027, 1, 4), QTime(3, 0), Qt::UTC);
    test.record().padId = 0x79;
    test.takeAnswer(answer(0x79, 128, 128, {PadButton::Select, PadButton::L2}));
    test.takeAnswer(answer(0x79, 128, 128));
    const auto& steps = test.record().steps;
    for (int i = 0; i < steps.size(); ++i) {
        if (steps[i].kind == StepKind::Pressure && steps[i].item == int(PressureButton::Cross)) {
            test.goTo(i);
            for (int v : {12, 90, 180, 255, 0}) {
                std::array<std::uint8_t, kPressureCount> p{};
                p[std::size_t(PressureButton::Cross)] = std::uint8_t(v);
                test.takeAnswer(answer(0x79, 128, 128, {PadButton::Cross}), p);
            }
        }
    }
    for (int i = 0; i < steps.size(); ++i) {
        if (steps[i].kind == StepKind::Stick && steps[i].item == int(Stick::Left)) {
            test.goTo(i);
            // Round the gate, with a dent between 90 and 180 degrees.
            for (int d = 0; d < 720; d += 4) {
                const double a = d * std::numbers::pi / 180;
                const double r = (d % 360) > 90 && (d % 360) < 180 ? 0.5 : 1.0;
                test.takeAnswer(answer(0x79, int(std::lround(128 + r * 127 * std::cos(a))),
                                       int(std::lround(128 - r * 127 * std::sin(a)))));
            }
            for (int n = 0; n < 30; ++n)
                test.takeAnswer(answer(0x79, 128 + n % 3, 128));
            test.finishStep();
        }
    }
    return test.record();
}

bool toolsThere()
{
    return !QStandardPaths::findExecutable("pdftotext").isEmpty() &&
           !QStandardPaths::findExecutable("pdftoppm").isEmpty();
}

QString pdfText(const QString& pdf)
{
    QProcess reader;
    reader.start("pdftotext", {pdf, "-"});
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0)
        return {};
    return QString::fromUtf8(reader.readAllStandardOutput()).simplified();
}

QList<QImage> pages(const QString& pdf, const QString& dir)
{
    QProcess render;
    render.start("pdftoppm", {"-r", "50", "-png", pdf, dir + "/page"});
    render.waitForFinished(30000);
    QList<QImage> images;
    for (const QString& name : QDir(dir).entryList({"page*.png"}, QDir::Files, QDir::Name))
        images << QImage(dir + '/' + name);
    return images;
}

int pixelsLike(const QList<QImage>& images, bool (*like)(QRgb))
{
    int n = 0;
    for (const QImage& image : images)
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += like(image.pixel(x, y));
    return n;
}

bool blue(QRgb c)
{
    return qBlue(c) > 180 && qRed(c) < 100 && qGreen(c) < 100;
}

bool red(QRgb c)
{
    return qRed(c) > 180 && qBlue(c) < 100 && qGreen(c) < 100;
}

} // namespace

class TestReportPdf : public QObject
{
    Q_OBJECT

private slots:
    // Every step is in the PDF with its result and the figures the JSON holds for it.
    void everyStepWithItsFigures()
    {
        if (!toolsThere())
            QSKIP("pdftotext and pdftoppm (poppler-utils) are needed");
        const TestRecord record = measuredRecord();
        // The figures as the JSON file gives them back are what the PDF shows.
        const auto back = recordFromJson(recordJson(record));
        QVERIFY(back);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("report.pdf");
        QVERIFY(writeReportPdf(*back, pdf));
        const QString text = pdfText(pdf);
        QVERIFY(!text.isEmpty());
        qsizetype at = 0;
        for (const TestStep& step : back->steps) {
            // In order, each with its result and its figures.
            const qsizetype found = text.indexOf(stepTitle(step), at);
            QVERIFY2(found >= at, qPrintable(stepTitle(step)));
            at = found;
            const QString verdict = stepVerdictText(step).simplified();
            QVERIFY2(text.indexOf(verdict, found) >= 0, qPrintable(verdict));
        }
        for (const TestStep& step : back->steps) {
            if (step.result == StepResult::Pending || step.result == StepResult::NotMeasurable)
                continue;
            const QString figures = stepFiguresText(step).simplified();
            QVERIFY2(text.contains(figures), qPrintable(figures));
        }
        QVERIFY(text.contains("lightest 12, hardest 255, bands soft medium hard"));
        QVERIFY(text.contains("FAILED: stick_gate_share_at_least"));
        QVERIFY(text.contains("others_pressed (L2)"));
        for (const char* field : {"DualShock 2, ID 0x79", "psxpad adapter, protocol 2", "SN-77",
                                  "Cross contact cleaned", "2027-01-04T03:00:00Z"})
            QVERIFY2(text.contains(QLatin1String(field)), field);
    }

    // The sticks' outlines (blue) and the pressure ranges (red) are drawn: a record without
    // them has none of either colour.
    void figuresDrawn()
    {
        if (!toolsThere())
            QSKIP("pdftotext and pdftoppm (poppler-utils) are needed");
        QTemporaryDir dir;
        const TestRecord measured = measuredRecord();
        QVERIFY(writeReportPdf(measured, dir.filePath("measured.pdf")));
        QDir().mkpath(dir.filePath("m"));
        const QList<QImage> drawn = pages(dir.filePath("measured.pdf"), dir.filePath("m"));
        QVERIFY(!drawn.isEmpty());
        TestRecord bare = measured;
        for (TestStep& step : bare.steps)
            step.figures = {};
        QVERIFY(writeReportPdf(bare, dir.filePath("bare.pdf")));
        QDir().mkpath(dir.filePath("b"));
        const QList<QImage> empty = pages(dir.filePath("bare.pdf"), dir.filePath("b"));
        QVERIFY(!empty.isEmpty());
        QVERIFY(pixelsLike(drawn, blue) > 20);
        QVERIFY(pixelsLike(drawn, red) > 5);
        QCOMPARE(pixelsLike(empty, red), 0);
        // An outline of nothing reached is a dot at the centre, not a ring.
        QVERIFY(pixelsLike(empty, blue) < pixelsLike(drawn, blue) / 4);
    }

    // The HTML page carries the same figures, as SVG.
    void htmlPage()
    {
        const TestRecord record = measuredRecord();
        const QString html = reportHtml(record, FigureStyle::Svg);
        QCOMPARE(html.count(QLatin1String("<svg")),
                 qsizetype(
                     std::count_if(record.steps.begin(), record.steps.end(), [](const TestStep& s) {
                         return s.kind == StepKind::Stick || s.kind == StepKind::Pressure;
                     })));
        QVERIFY(html.contains("lightest 12, hardest 255"));
        const QString images = reportHtml(record, FigureStyle::Images);
        QVERIFY(!images.contains("<svg"));
        QVERIFY(images.contains("<img src=\"gate-left\">"));
    }
};

QTEST_MAIN(TestReportPdf)
#include "tst_report_pdf.moc"
