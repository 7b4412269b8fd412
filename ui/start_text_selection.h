// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

class QComboBox;

// Selects the whole text of an editable combo box from the start, and whenever the box takes the
// focus while it still holds its start text, as the old toolkit's combo box did: the first key
// typed then replaces the text instead of being appended to it. Taken by a click into the text, the
// focus selects once the click is over, since the click itself places the cursor.
class StartTextSelection : public QObject
{
    Q_OBJECT
public:
    StartTextSelection(QComboBox* box, const QString& startText);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool holdsStartText() const;
    void selectAll();

    QComboBox* m_box;
    QString m_startText;
    bool m_focusByClick = false;
    bool m_selectOnRelease = false;
};
