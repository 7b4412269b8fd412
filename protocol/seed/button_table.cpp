// SPDX-License-Identifier: MIT
#include "button_table.h"

#include <cassert>

const ButtonRow& buttonRow(PadButton button)
{
    for (const ButtonRow& row : kButtonTable) {
        if (row.button == button)
            return row;
    }
    assert(false && "every button has a row");
    return kButtonTable.front();
}
