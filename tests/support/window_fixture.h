// SPDX-License-Identifier: MIT
#pragma once

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "error_report.h"
#include "guided_test_wiring.h"
#include "pad_window_wiring.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <memory>

// The device in these tests is a pseudo-terminal. It carries bytes and hang-ups as a serial
// adapter does, but it has no modem lines: the DTR and RTS levels that the link sets cannot be
// seen from its other side, and setting them fails there without harm. Those levels are checked
// only against real hardware.

// Both windows as start-up makes them, with the global references set, torn down after each test.
struct Windows {
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm3> form3;
    // The guided test window's wiring, a child of form2.
    GuidedTestWiring* guided = nullptr;
    // Error reports that no test asked for. Each is closed at once and kept here, so that a test
    // fails on what the report said instead of waiting for its time-out behind a box.
    QStringList unexpectedReports;

    Windows()
    {
        ErrorReport::setBoxHook([this](QMessageBox& box) {
            unexpectedReports.append(box.text());
            QTimer::singleShot(0, &box, [&box] { box.button(QMessageBox::Ok)->click(); });
        });
        form1 = std::make_unique<TForm1>();
        Form1 = form1.get();
        form2 = std::make_unique<TForm2>();
        Form2 = form2.get();
        form3 = std::make_unique<TForm3>();
        guided = &wireGuidedTest(*form1, *form2);
        wirePadWindow(*form1, *form2, *form3);
        form1->show();
    }
    // The report hook holds on to this object.
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;
    ~Windows()
    {
        ErrorReport::setBoxHook({});
        form3.reset();
        form2.reset();
        form1.reset();
        Form2 = nullptr;
        Form1 = nullptr;
    }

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
