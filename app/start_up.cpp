// SPDX-License-Identifier: MIT
#include "start_up.h"

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "adapter_leave.h"
#include "error_report.h"
#include "platform_session.h"
#include "port_list.h"
#include "program_windows.h"

#include <QApplication>
#include <QIcon>

namespace
{

// However the program ends, nothing polls any more, the adapter is left as it was found, and the
// port is let go, so that no lock file is left behind. Nothing is reported on the way out.
void letGoOfThePort()
{
    ErrorReport::closeDown();
    Form2->Timer1->stop();
    if (!Form1->ComPort1.connected())
        return;
    leaveAdapterBeforeClose(Form1->ComPort1, Form1->Adapter);
    try {
        Form1->ComPort1.close();
    } catch (const std::exception&) {
        // The queues could not be discarded; the port is closed all the same.
    }
    Form1->Adapter.closed();
    Form1->Receive.end();
}

// A signal ends the program as the exit button does, without asking, and reports success.
void endOnSignal(TForm3& padWindow)
{
    letGoOfThePort();
    padWindow.close();
    QCoreApplication::exit(0);
}

} // namespace

int runStartUp(QApplication& app, const std::function<void(TForm1&)>& beforeLoop)
{
    app.setWindowIcon(QIcon(QStringLiteral(":/assets/psxpad.png")));
    // The main window decides when the program ends, not whichever window happens to close last.
    app.setQuitOnLastWindowClosed(false);

    // A port list that cannot be read whole says so, as any other error does.
    setPortListFaultReport([](const QString& message) { ErrorReport::show(message); });
    const ProgramWindows windows;
    TForm1& form1 = *windows.form1;
    TForm3& form3 = *windows.form3;
    QObject::connect(&form1, &TForm1::closed, &app, [] { QCoreApplication::exit(0); });
    const std::unique_ptr<QObject> endings = watchEndRequests([&form3] { endOnSignal(form3); });

    if (beforeLoop)
        beforeLoop(form1);
    form1.show();
    const int code = app.exec();
    // The connection window closed by the window manager, or an error report's Cancel, ends the
    // loop with the port still open.
    letGoOfThePort();
    setPortListFaultReport({});
    return code;
}
