// SPDX-License-Identifier: MIT
#include "start_text_selection.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>

StartTextSelection::StartTextSelection(QComboBox* box, const QString& startText)
    : QObject(box), m_box(box), m_startText(startText)
{
    // The box holds the focus for its line edit, and the line edit takes the clicks.
    m_box->installEventFilter(this);
    m_box->lineEdit()->installEventFilter(this);
    // Keys can reach the box before its window is ever activated: where no window manager
    // activates it, or a compositor does so late.
    if (holdsStartText())
        selectAll();
}

bool StartTextSelection::holdsStartText() const
{
    return m_box->currentText() == m_startText;
}

void StartTextSelection::selectAll()
{
    m_box->lineEdit()->selectAll();
}

bool StartTextSelection::eventFilter(QObject* watched, QEvent* event)
{
    const bool onBox = watched == m_box;
    switch (event->type()) {
    case QEvent::FocusIn:
        if (onBox && holdsStartText()) {
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
                m_focusByClick = true;
            else
                selectAll();
        }
        break;
    case QEvent::FocusOut:
        if (onBox)
            m_focusByClick = m_selectOnRelease = false;
        break;
    case QEvent::MouseButtonPress:
        // A click on the arrow opens the list; only a click into the text places the cursor.
        m_selectOnRelease = !onBox && m_focusByClick;
        m_focusByClick = false;
        break;
    case QEvent::MouseButtonRelease:
        if (!onBox && m_selectOnRelease && holdsStartText())
            selectAll();
        m_selectOnRelease = false;
        break;
    default:
        break;
    }
    return false;
}
