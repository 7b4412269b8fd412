// SPDX-License-Identifier: MIT
#include "capture_button.h"

#include <QDir>
#include <QFileDialog>

CaptureButton::CaptureButton(QWidget* parent)
    : QPushButton(QStringLiteral("Rögzítés…"), parent),
      m_lastPath(QDir::home().filePath(QStringLiteral("psxpad-busz.vcd")))
{
    setToolTip(QStringLiteral("A busz 8 cseréje VCD fájlba (logikai analizátor programokhoz) és "
                              "mellé .txt táblázatba"));
    connect(this, &QPushButton::clicked, this, &CaptureButton::askForFile);
}

void CaptureButton::setRecording(bool recording)
{
    setEnabled(!recording);
}

void CaptureButton::askForFile()
{
    const QString path =
        QFileDialog::getSaveFileName(window(), QStringLiteral("Busz rögzítése"), m_lastPath,
                                     QStringLiteral("Value Change Dump (*.vcd);;Minden fájl (*)"));
    if (path.isEmpty())
        return;
    m_lastPath = path;
    emit captureRequested(path);
}
