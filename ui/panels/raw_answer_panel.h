// SPDX-License-Identifier: MIT
#pragma once

#include "kind_panel.h"

// "Nyers válasz": an ID no row knows, the length its low nibble announces, and the data bytes
// as they came, in hex.
class RawAnswerPanel : public KindPanel
{
    Q_OBJECT
public:
    explicit RawAnswerPanel(QWidget* parent = nullptr);
    // "0x96"; empty before an answer.
    QString idText() const;
    // The data bytes after the 0x5A, in hex, 8 to a line.
    QStringList byteLines() const;
    QStringList texts() const override;

protected:
    void paintParts(QPainter& painter) override;
};
