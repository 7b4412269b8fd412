// SPDX-License-Identifier: MIT
#include "raw_answer_panel.h"

#include "panel_drawing.h"

#include <QFontDatabase>
#include <QPainter>

namespace
{
const QString kId = QStringLiteral("Azonosító:");
const QString kLength = QStringLiteral("Hossz:");
const QString kCame = QStringLiteral("Megjött:");
const QString kBytes = QStringLiteral("bájt");
const QString kByLowNibble = QStringLiteral("(az azonosító alsó 4 bitje szerint)");

QString hex(int byte)
{
    return QString::number(byte, 16).toUpper().rightJustified(2, u'0');
}
} // namespace

RawAnswerPanel::RawAnswerPanel(QWidget* parent) : KindPanel(QStringLiteral("Nyers válasz"), parent)
{
}

QStringList RawAnswerPanel::texts() const
{
    return {title(), kId, kLength, kCame, kBytes, kByLowNibble};
}

QString RawAnswerPanel::idText() const
{
    if (reading().kind == PadKind::None)
        return {};
    return QStringLiteral("0x") + hex(reading().id);
}

QStringList RawAnswerPanel::byteLines() const
{
    QStringList lines;
    const QByteArray& data = reading().data;
    for (qsizetype at = 0; at < data.size(); at += 8) {
        QStringList bytes;
        for (qsizetype i = at; i < std::min(at + 8, data.size()); ++i)
            bytes << hex(std::uint8_t(data[i]));
        lines << bytes.join(u' ');
    }
    return lines;
}

void RawAnswerPanel::paintParts(QPainter& painter)
{
    const QRect a = area();
    if (reading().kind == PadKind::None)
        return;
    painter.setPen(Qt::black);
    const int labels = 84;
    const QRect values(a.left() + labels, a.top(), a.width() - labels, 18);
    drawText(painter, QRect(a.left(), a.top(), labels, 18), kId);
    drawText(painter, values, idText());
    drawText(painter, QRect(a.left(), a.top() + 24, labels, 18), kLength);
    drawText(painter, values.translated(0, 24),
             QStringLiteral("%1 %2 %3").arg(padDataLength(reading().id)).arg(kBytes, kByLowNibble));
    drawText(painter, QRect(a.left(), a.top() + 48, labels, 18), kCame);
    drawText(painter, values.translated(0, 48),
             QStringLiteral("%1 %2").arg(reading().data.size()).arg(kBytes));
    const QFont font = painter.font();
    painter.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    int top = a.top() + 80;
    for (const QString& line : byteLines()) {
        drawText(painter, QRect(a.left(), top, a.width(), 18), line);
        top += 20;
    }
    painter.setFont(font);
}
