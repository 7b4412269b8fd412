// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>

class GuidedTestWindow;
class TForm1;
class TForm2;

// The guided test window joined to the others: opened by the monitor window's key, told what
// the adapter reports while it is open, its requests sent through the connection window's
// adapter session, and closed by the exit procedure. It lives as long as the monitor window.
class GuidedTestWiring : public QObject
{
    Q_OBJECT
public:
    GuidedTestWiring(TForm1& connection, TForm2& monitor);
    ~GuidedTestWiring() override;

    // Opens the window, or brings it up.
    void open();
    // The window while it is open, or nullptr.
    GuidedTestWindow* window() const;

private:
    TForm1& m_connection;
    QPointer<GuidedTestWindow> m_window;
};

// Made as a child of the monitor window.
GuidedTestWiring& wireGuidedTest(TForm1& form1, TForm2& form2);
