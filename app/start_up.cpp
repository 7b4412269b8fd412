#include "start_up.h"

#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>
#include <QIcon>

int runStartUp(QApplication& app, const std::function<void(TForm1&)>& beforeLoop)
{
    app.setWindowIcon(QIcon(QStringLiteral(":/assets/psxpad.png")));
    // The main window decides when the program ends, not whichever window happens to close last.
    app.setQuitOnLastWindowClosed(false);

    TForm1 form1;
    Form1 = &form1;
    TForm2 form2;
    Form2 = &form2;
    QObject::connect(&form1, &TForm1::closed, &app, [] { QCoreApplication::exit(0); });

    if (beforeLoop)
        beforeLoop(form1);
    form1.show();
    const int code = app.exec();
    Form2 = nullptr;
    Form1 = nullptr;
    return code;
}
