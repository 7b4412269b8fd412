// SPDX-License-Identifier: MIT
// Draws one exchange of a bus capture's dump as a PNG picture for docs/diagnosis.md: the five
// lines, the bytes on CMD and DATA read back at CLK's rising edges, and a mark at each ACK.
//   QT_QPA_PLATFORM=offscreen psxpad-capture-picture CAPTURE.vcd EXCHANGE OUT.png TITLE
#include "vcd_lines.h"

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <cstdio>

namespace
{
const char* const kLines[] = {"ATT", "CLK", "CMD", "DATA", "ACK"};
constexpr int kLeft = 60;
constexpr int kWidth = 1100;
constexpr int kRowHeight = 46;
constexpr int kHigh = 8; // y of a 1 within its row
constexpr int kLow = 30; // y of a 0
constexpr int kTop = 34;

struct Window {
    qint64 from = 0;
    qint64 to = 0;
    double x(qint64 at) const
    {
        return kLeft + double(at - from) * (kWidth - kLeft - 10) / double(to - from);
    }
};

// The n-th (from 1) time ATT is low: from its fall to its rise, with some idle line either side.
bool exchangeWindow(const VcdLines& vcd, int n, qint64* fall, qint64* rise)
{
    int seen = 0;
    const auto& att = vcd.lines.value(QStringLiteral("ATT"));
    for (qsizetype i = 0; i + 1 < att.size(); ++i) {
        if (att[i].value == 0 && att[i + 1].value == 1 && ++seen == n) {
            *fall = att[i].at;
            *rise = att[i + 1].at;
            return true;
        }
    }
    return false;
}

void drawTrace(QPainter& painter, const VcdLines& vcd, const QString& line, const Window& w,
               int row)
{
    const int base = kTop + row * kRowHeight;
    const auto y = [base](int value) {
        return double(base + (value ? kHigh : kLow));
    };
    int value = vcd.valueAt(line, w.from);
    QPolygonF points{{w.x(w.from), y(value)}};
    for (const VcdLines::Change& change : vcd.lines.value(line)) {
        if (change.at <= w.from || change.at >= w.to || change.value == value)
            continue;
        points << QPointF(w.x(change.at), y(value));
        value = change.value;
        points << QPointF(w.x(change.at), y(value));
    }
    points << QPointF(w.x(w.to), y(value));
    painter.drawPolyline(points);
}

// The bytes as a pad reads them: 8 rising edges of CLK each, least significant bit first.
void drawBytes(QPainter& painter, const VcdLines& vcd, const Window& w)
{
    QList<qint64> rises;
    const auto& clk = vcd.lines.value(QStringLiteral("CLK"));
    for (qsizetype i = 1; i < clk.size(); ++i)
        if (clk[i].value == 1 && clk[i - 1].value == 0 && clk[i].at > w.from && clk[i].at < w.to)
            rises << clk[i].at;
    for (qsizetype first = 0; first + 8 <= rises.size(); first += 8) {
        int command = 0;
        int data = 0;
        for (int bit = 0; bit < 8; ++bit) {
            command |= vcd.valueAt(QStringLiteral("CMD"), rises[first + bit]) << bit;
            data |= vcd.valueAt(QStringLiteral("DATA"), rises[first + bit]) << bit;
        }
        const double x = (w.x(rises[first]) + w.x(rises[first + 7])) / 2;
        for (const auto& [row, byte] : {std::pair{2, command}, std::pair{3, data}}) {
            const QRectF box(x - 20, kTop + row * kRowHeight + kLow + 1, 40, 14);
            painter.drawText(box, Qt::AlignCenter,
                             QString::number(byte, 16).rightJustified(2, u'0').toUpper());
        }
    }
}
} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fputs("usage: psxpad-capture-picture CAPTURE.vcd EXCHANGE OUT.png TITLE\n", stderr);
        return 2;
    }
    QFile in(args.at(1));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    const VcdLines vcd = readVcd(in.readAll());
    qint64 fall = 0;
    qint64 rise = 0;
    if (!vcd.error.isEmpty() || !exchangeWindow(vcd, args.at(2).toInt(), &fall, &rise)) {
        std::fprintf(stderr, "%s: no exchange %s (%s)\n", qPrintable(args.at(1)),
                     qPrintable(args.at(2)), qPrintable(vcd.error));
        return 1;
    }
    const qint64 margin = (rise - fall) / 40;
    const Window w{fall - margin, rise + margin};
    const int height = kTop + 5 * kRowHeight + 24;
    QImage image(kWidth, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    painter.setFont(font);
    painter.drawText(QPointF(8, 18), args.at(4));
    for (int row = 0; row < 5; ++row) {
        painter.setPen(Qt::black);
        painter.drawText(QPointF(8, kTop + row * kRowHeight + 22), QLatin1String(kLines[row]));
        painter.setPen(QPen(QColor(0x1a, 0x4d, 0x8f), 1.4));
        drawTrace(painter, vcd, QString::fromLatin1(kLines[row]), w, row);
    }
    painter.setPen(Qt::black);
    drawBytes(painter, vcd, w);
    // The exchange's length in microseconds.
    const qint64 us = (rise - fall) * vcd.unitNs / 1000;
    painter.drawText(QRectF(0, height - 20, w.x(rise), 16), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("ATT low %1 µs").arg(us));
    painter.end();
    if (!image.save(args.at(3), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args.at(3)));
        return 1;
    }
    return 0;
}
