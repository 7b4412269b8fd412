// SPDX-License-Identifier: MIT
#pragma once

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "error_report.h"
#include "program_windows.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

// Error reports that nobody asked for, each closed at once and kept, so that whoever drives the
// windows sees what a report said instead of waiting behind a box. Held for as long as it lives.
struct CaughtReports {
    QStringList unexpectedReports;

    CaughtReports()
    {
        ErrorReport::setBoxHook([this](QMessageBox& box) {
            unexpectedReports.append(box.text());
            QTimer::singleShot(0, &box, [&box] { box.button(QMessageBox::Ok)->click(); });
        });
    }
    ~CaughtReports() { ErrorReport::setBoxHook({}); }
    // The hook holds on to this object.
    CaughtReports(const CaughtReports&) = delete;
    CaughtReports& operator=(const CaughtReports&) = delete;
};

// The program's windows, the connection window shown, driven from outside as a user drives
// them; for the tests and the benchmark. Reports are caught from before the first window is
// made to after the last is gone.
struct DrivenWindows : CaughtReports, ProgramWindows {
    DrivenWindows() { form1->show(); }

    // Picks a port the way a user does: types it and presses the connect button.
    void connectTo(const QString& port)
    {
        form1->ComboBox1->setEditText(port);
        form1->Button1->click();
    }

    // As connectTo; empty when the monitor window took over, otherwise why it did not.
    QString connectOrSayWhy(const QString& port)
    {
        const qsizetype before = unexpectedReports.size();
        connectTo(port);
        if (unexpectedReports.size() > before) {
            // The error's message is the report's first line.
            const QString message =
                unexpectedReports.at(before).section(QLatin1String("\r\n"), 0, 0);
            return QStringLiteral("connecting to %1 failed: %2").arg(port, message);
        }
        if (!form1->ComPort1.connected() || !form2->isVisible() || !form2->Timer1->isActive())
            return QStringLiteral("connecting to %1 did not hand over to the monitor window")
                .arg(port);
        return {};
    }
};
