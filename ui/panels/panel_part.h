// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

// A part the pad window's form made inside a panel, by the name the form gives it. A panel
// without the part its form should have is a fault of the form, found at the first start.
template <typename Part> Part* panelPart(QWidget* panel, const char* name)
{
    auto* part = panel->findChild<Part*>(QLatin1String(name));
    Q_ASSERT_X(part, "panelPart", name);
    return part;
}
