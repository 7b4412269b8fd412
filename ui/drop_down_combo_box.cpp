// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The psxpad developers
#include "drop_down_combo_box.h"

void DropDownComboBox::showPopup()
{
    emit dropDown();
    QComboBox::showPopup();
}
