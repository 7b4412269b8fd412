// SPDX-License-Identifier: MIT
#pragma once

#include <QComboBox>

// A combo box that says when its list is about to drop down, so that the list can be filled
// anew first.
class DropDownComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DropDownComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}

    void showPopup() override;

signals:
    void dropDown();
};
