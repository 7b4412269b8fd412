// SPDX-License-Identifier: MIT
#pragma once

#include "driven_windows.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

// The device in these tests is a pseudo-terminal. It carries bytes and hang-ups as a serial
// adapter does, but it has no modem lines: the DTR and RTS levels that the link sets cannot be
// seen from its other side, and setting them fails there without harm. Those levels are checked
// only against real hardware.

// Both windows as start-up makes them, with the global references set, torn down after each test;
// error reports that no test asked for are closed at once and kept in unexpectedReports, so that
// a test fails on what the report said instead of waiting for its time-out behind a box.
using Windows = DrivenWindows;

// Fails the test at once, saying why, when the windows do not connect to the port.
#define CONNECT_OR_FAIL(windows, port)                                                             \
    do {                                                                                           \
        const QString why_ = (windows).connectOrSayWhy(port);                                      \
        QVERIFY2(why_.isEmpty(), qPrintable(why_));                                                \
    } while (false)

// What a failed connect leaves behind: the connection window ready for another port at once.
// Empty when all is as it should be, otherwise what is wrong.
inline QString notReadyForAnotherPort(const Windows& w)
{
    if (w.form1->Panel1->text() != QLatin1String("Kapcsolodas"))
        return QStringLiteral("Panel1 shows \"%1\"").arg(w.form1->Panel1->text());
    if (w.form1->ComPort1.connected())
        return QStringLiteral("the link is open");
    if (w.form2->isVisible())
        return QStringLiteral("the monitor window is shown");
    if (!w.form1->isEnabled() || w.form1->isMinimized())
        return QStringLiteral("the connection window is disabled or minimised");
    if (w.form2->Timer1->isActive())
        return QStringLiteral("the poll timer runs");
    return {};
}

// Records every error report and answers it with the given button once it is up.
struct ReportRecorder {
    QStringList texts;
    explicit ReportRecorder(QMessageBox::StandardButton answer = QMessageBox::Ok)
    {
        ErrorReport::setBoxHook([this, answer](QMessageBox& box) {
            texts.append(box.text());
            QTimer::singleShot(0, &box, [&box, answer] { box.button(answer)->click(); });
        });
    }
};
