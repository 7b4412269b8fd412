// SPDX-License-Identifier: MIT
#pragma once

#include "pad_fields.h"

#include <QGroupBox>
#include <QStringList>

class QPainter;

// A panel of the parts a kind of pad has of its own. It is given the latest sound answer, read
// as the kind the window shows, and paints it; it decides nothing.
class KindPanel : public QGroupBox
{
    Q_OBJECT
public:
    explicit KindPanel(const QString& title, QWidget* parent = nullptr);

    void setReading(const PadReading& reading);
    const PadReading& reading() const { return m_reading; }
    // A field's value as the panel shows it; -1 for a field the answer did not reach.
    int shownField(const char* key) const;
    // The buttons held, by the names the device gives them.
    QStringList shownHeld() const;
    bool shownHeld(const char* name) const;
    // The Hungarian words it paints, for the window's glossary.
    virtual QStringList texts() const { return {title()}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Inside the frame, under the title.
    QRect area() const;
    virtual void paintParts(QPainter& painter) = 0;
    // The kind's buttons, as its row lists them, in rows of `columns` from the place's top left;
    // returns the height they took.
    int paintButtons(QPainter& painter, QPoint topLeft, int columns, QSize button = {64, 22}) const;

private:
    PadReading m_reading;
};
