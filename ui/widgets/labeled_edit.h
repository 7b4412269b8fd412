// SPDX-License-Identifier: MIT
#pragma once

#include <QLineEdit>

class QLabel;

// An edit box with its caption label above it: the label is a sibling on the same parent, 80 x 13,
// left-aligned with the box and its top 16 pixels above the box's top; it follows the box.
class LabeledEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString labelText READ labelText WRITE setLabelText)
public:
    explicit LabeledEdit(QWidget* parent = nullptr);
    ~LabeledEdit() override;

    QLabel* editLabel() const { return m_label; }
    QString labelText() const;
    void setLabelText(const QString& text);

protected:
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeLabel();
    void nameLabel();
    QLabel* m_label;
};
