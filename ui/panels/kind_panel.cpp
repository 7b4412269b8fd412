// SPDX-License-Identifier: MIT
#include "kind_panel.h"

#include "panel_drawing.h"

#include <QPainter>

KindPanel::KindPanel(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

// The same answer again draws nothing: a pad at rest costs no paint at every poll.
void KindPanel::setReading(const PadReading& reading)
{
    if (reading.kind == m_reading.kind && reading.id == m_reading.id &&
        reading.data == m_reading.data)
        return;
    m_reading = reading;
    update();
}

int KindPanel::shownField(const char* key) const
{
    const FieldValue* field = m_reading.field(key);
    return field ? field->value : -1;
}

QStringList KindPanel::shownHeld() const
{
    QStringList names;
    for (const char* name : m_reading.pressed)
        names << QString::fromLatin1(name);
    return names;
}

bool KindPanel::shownHeld(const char* name) const
{
    for (const char* held : m_reading.pressed) {
        if (QByteArrayView(held) == QByteArrayView(name))
            return true;
    }
    return false;
}

QRect KindPanel::area() const
{
    return rect().adjusted(12, 24, -12, -12);
}

void KindPanel::paintEvent(QPaintEvent* event)
{
    QGroupBox::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintParts(painter);
}

int KindPanel::paintButtons(QPainter& painter, QPoint topLeft, int columns, QSize button) const
{
    if (m_reading.kind == PadKind::None)
        return 0;
    const auto buttons = padKindRow(m_reading.kind).buttons;
    const int gap = 6;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const int column = int(i) % columns;
        const int row = int(i) / columns;
        const QRect place(
            topLeft + QPoint(column * (button.width() + gap), row * (button.height() + gap)),
            button);
        drawButton(painter, place, QString::fromLatin1(buttons[i].name),
                   shownHeld(buttons[i].name));
    }
    const int rows = (int(buttons.size()) + columns - 1) / columns;
    return rows * (button.height() + gap);
}
