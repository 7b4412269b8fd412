// SPDX-License-Identifier: MIT
#include "labeled_edit.h"

#include <QEvent>
#include <QLabel>

namespace
{
constexpr int labelWidth = 80;
constexpr int labelHeight = 13;
constexpr int labelRise = 16;
} // namespace

LabeledEdit::LabeledEdit(QWidget* parent) : QLineEdit(parent), m_label(new QLabel(parent))
{
    m_label->setVisible(false);
    nameLabel();
    connect(this, &QObject::objectNameChanged, this, &LabeledEdit::nameLabel);
    placeLabel();
}

// The caption is a sibling, not a child, so the parent would only release it with itself.
LabeledEdit::~LabeledEdit()
{
    delete m_label;
}

QString LabeledEdit::labelText() const
{
    return m_label->text();
}

void LabeledEdit::setLabelText(const QString& text)
{
    m_label->setText(text);
}

void LabeledEdit::moveEvent(QMoveEvent* event)
{
    QLineEdit::moveEvent(event);
    placeLabel();
}

void LabeledEdit::showEvent(QShowEvent* event)
{
    QLineEdit::showEvent(event);
    // Without a parent the caption would open as a window of its own.
    if (m_label->parentWidget())
        m_label->setVisible(true);
}

void LabeledEdit::hideEvent(QHideEvent* event)
{
    QLineEdit::hideEvent(event);
    // Hidden with its window, the box keeps its caption; only hiding the box itself hides it.
    if (isHidden())
        m_label->setVisible(false);
}

void LabeledEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::ParentChange && m_label->parentWidget() != parentWidget()) {
        m_label->setParent(parentWidget());
        placeLabel();
        m_label->setVisible(m_label->parentWidget() && isVisible());
    }
}

void LabeledEdit::placeLabel()
{
    m_label->setGeometry(x(), y() - labelRise, labelWidth, labelHeight);
}

void LabeledEdit::nameLabel()
{
    m_label->setObjectName(objectName().isEmpty() ? QString()
                                                  : objectName() + QLatin1String("Label"));
}
