// SPDX-License-Identifier: MIT
#include "window_font.h"

#include <QFont>
#include <QWidget>

void applyWindowFont(QWidget* window)
{
    static const bool substituted = [] {
        // At 11 pixels the regular Arial-metric sans is a few pixels wider than the old bitmap
        // font and clips captions such as "Psx Status:"; its narrow cut fits every box.
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                                   {QStringLiteral("Liberation Sans Narrow"),
                                    QStringLiteral("Arial Narrow"),
                                    QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
        return true;
    }();
    Q_UNUSED(substituted);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    window->setFont(font);
}
