#include "Unit1.h"

#include "Unit2.h"
#include "error_report.h"
#include "port_list.h"
#include "window_font.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    move(415, 167);
    applyWindowFont(this);

    connect(Button1, &QPushButton::clicked, this, [this] { guarded([this] { Button1Click(); }); });
    connect(&ComPort1, &SerialLink::rxChar, this,
            [this](int count) { guarded([this, count] { ComPort1RxChar(count); }); });
    connect(&ComPort1, &SerialLink::deviceLost, this,
            [](const QString& message) { ErrorReport::show(message); });
    FormCreate();
}

void TForm1::FormCreate()
{
    ComboBox1->addItems(availablePortNames());
    // Port paths are longer than the box; the open list shows them whole.
    ComboBox1->view()->setMinimumWidth(ComboBox1->view()->sizeHintForColumn(0) + 8);
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(kNoPortChosen);
}

void TForm1::Button1Click()
{
    if (ComboBox1->currentText() == kNoPortChosen) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Hiba!"),
                        QStringLiteral("Valasszon egy portot a legordulo menubol!"),
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }
    Panel1->setText(QStringLiteral("Kapcsolodas"));
    ComPort1.setPort(ComboBox1->currentText());
    ComPort1.open();
    // The adapter needs a moment after the port opens before it answers polls.
    QThread::msleep(200);
    Form2->show();
    setEnabled(false);
    showMinimized();
    Form2->Timer1->start();
}

void TForm1::ComPort1RxChar(int count)
{
    Receive.receive(ComPort1, count, Form2->display());
}

void TForm1::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    emit closed();
}
