#pragma once

#include "Unit1.h"
#include "Unit2.h"
#include "error_report.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <memory>

// Both windows as start-up makes them, with the global references set, torn down after each test.
struct Windows {
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;

    Windows()
    {
        form1 = std::make_unique<TForm1>();
        Form1 = form1.get();
        form2 = std::make_unique<TForm2>();
        Form2 = form2.get();
        form1->show();
    }
    ~Windows()
    {
        ErrorReport::setBoxHook({});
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
};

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
