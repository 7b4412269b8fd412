// SPDX-License-Identifier: MIT
#pragma once

#include <QPushButton>
#include <QString>

// The pad window's "Rögzítés…": asks where the bus capture goes, then says so through
// captureRequested(). Greyed out while a capture is under way.
class CaptureButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CaptureButton(QWidget* parent = nullptr);
    void setRecording(bool recording);

signals:
    // The dump's file; the table goes beside it, as FILE.txt.
    void captureRequested(const QString& vcdPath);

private:
    void askForFile();
    QString m_lastPath;
};
