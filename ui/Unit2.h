// SPDX-License-Identifier: MIT
#pragma once

#include "controller_display.h"
#include "poll_timer.h"
#include "ui_Unit2.h"

#include <QWidget>

// The monitor window, drawn like the controller: it polls the device and shows every answer.
class TForm2 : public QWidget, public Ui::TForm2
{
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    // A tester polls on time: the default coarse timer may be off by 5 % of the interval, and even
    // Qt's precise one by up to a millisecond.
    PollTimer* Timer1;

    void Timer1Timer();
    void SpinEdit1Change(const QString& text);
    void Button1Click();

    ControllerDisplay& display() { return m_display; }
    // The exit procedure has begun.
    bool exiting() const { return m_exiting; }

signals:
    // The exit procedure has let go of the port: the windows beside this one close now.
    void windowsClosing();

protected:
    // A close request from the window system runs the exit procedure rather than hiding a window
    // that would go on polling with no way back to the disabled main window.
    void closeEvent(QCloseEvent* event) override;

private:
    ControllerDisplay m_display;
    bool m_exiting = false;
    bool m_closeAccepted = false;
};

extern TForm2* Form2;
