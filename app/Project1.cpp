#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setWindowIcon(QIcon(QStringLiteral(":/assets/psxpad.png")));
    // The main window decides when the program ends, not whichever window happens to close last.
    app.setQuitOnLastWindowClosed(false);

    TForm1 form1;
    Form1 = &form1;
    TForm2 form2;
    Form2 = &form2;
    QObject::connect(&form1, &TForm1::closed, &app, [] { QCoreApplication::exit(0); });

    form1.show();
    const int code = app.exec();
    Form2 = nullptr;
    Form1 = nullptr;
    return code;
}
