// SPDX-License-Identifier: MIT
#include "fields_panel.h"

#include "panel_drawing.h"

#include <QPainter>

FieldsPanel::FieldsPanel(const QString& title, const QString& note, QWidget* parent)
    : KindPanel(title, parent), m_note(note)
{
}

QStringList FieldsPanel::texts() const
{
    return {title(), m_note};
}

void FieldsPanel::paintParts(QPainter& painter)
{
    const QRect a = area();
    painter.setPen(Qt::black);
    int top = a.top() + paintButtons(painter, a.topLeft(), 6) + 6;
    if (reading().kind != PadKind::None) {
        for (const PadField& field : padKindRow(reading().kind).fields) {
            const QString key = QString::fromLatin1(field.key);
            drawText(painter, QRect(a.left(), top, 60, 18), key);
            const int value = shownField(field.key);
            if (field.size == 1 && !field.isSigned)
                drawBar(painter, QRect(a.left() + 64, top, a.width() - 64, 18), value, field.mask);
            else
                drawText(painter, QRect(a.left() + 64, top, a.width() - 64, 18),
                         reading().field(field.key) ? QString::number(value) : QStringLiteral("–"));
            top += 24;
        }
    }
    if (!m_note.isEmpty())
        painter.drawText(QRect(a.left(), top + 8, a.width(), a.bottom() - top - 8),
                         Qt::TextWordWrap | Qt::AlignTop | Qt::AlignLeft, m_note);
}
