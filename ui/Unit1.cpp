// SPDX-License-Identifier: MIT
#include "Unit1.h"

#include "Unit2.h"
#include "ecomport.h"
#include "error_report.h"
#include "port_list.h"
#include "screen_placement.h"
#include "seed_places.h"
#include "start_text_selection.h"
#include "window_font.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QLineEdit>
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
    placeOnScreen(this, kConnectWindowPlace);
    applyWindowFont(this);

    connect(Button1, &QPushButton::clicked, this, [this] { guarded([this] { Button1Click(); }); });
    connect(&ComPort1, &SerialLink::rxChar, this,
            [this](int count) { guarded([this, count] { ComPort1RxChar(count); }); });
    connect(&ComPort1, &SerialLink::deviceLost, this, &TForm1::ComPort1DeviceLost);
    connect(ComboBox1, &DropDownComboBox::dropDown, this,
            [this] { guarded([this] { ComboBox1DropDown(); }); });
    // The port name is exactly what the user typed: "/dev/tty" must not become "/dev/ttyS0".
    ComboBox1->setCompleter(nullptr);
    FormCreate();
    // Typing right after the start goes into the port box, and replaces its start text.
    new StartTextSelection(ComboBox1, kNoPortChosen);
    ComboBox1->setFocus();
}

void TForm1::FormCreate()
{
    fillPortList();
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(kNoPortChosen);
}

void TForm1::ComboBox1DropDown()
{
    // Adapters are plugged in and out while the program runs. What is in the box, picked or
    // typed, stays there.
    const QString text = ComboBox1->currentText();
    const bool picked = ComboBox1->currentIndex() >= 0;
    const int cursor = ComboBox1->lineEdit()->cursorPosition();
    ComboBox1->clear();
    fillPortList();
    ComboBox1->setCurrentIndex(picked ? ComboBox1->findText(text, Qt::MatchExactly) : -1);
    ComboBox1->setEditText(text);
    ComboBox1->lineEdit()->setCursorPosition(cursor);
}

void TForm1::fillPortList()
{
    ComboBox1->addItems(availablePortNames());
    // Port paths are longer than the box; the open list shows them whole.
    ComboBox1->view()->setMinimumWidth(ComboBox1->view()->sizeHintForColumn(0) + 8);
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
    Adapter.opened(sessionNowMs());
    // The adapter needs a moment after the port opens before it answers polls.
    QThread::msleep(200);
    Adapter.settled(ComPort1, sessionNowMs());
    Form2->show();
    setEnabled(false);
    showMinimized();
    Form2->Timer1->start();
}

void TForm1::ComPort1RxChar(int count)
{
    Adapter.receive(ComPort1, count, Form2->display(), m_adapterView, sessionNowMs());
}

void TForm1::ComPort1DeviceLost(const LineLoss& loss)
{
    Adapter.closed();
    m_adapterView.adapterGone();
    // A write may have met the loss and the replugged adapter at once: the port is open again.
    if (ComPort1.connected() && !ComPort1.lost())
        Adapter.opened(sessionNowMs());
    // Once the exit procedure has begun the loss is of no concern; reported, it would stack a
    // box on the exit box.
    if (Form2->exiting())
        return;
    // Seen while another report is open, it waits for that one; by then the device may be back.
    ErrorReport::showWhenFree(loss.message(),
                              [this] { return ComPort1.lost() && !Form2->exiting(); });
}

void TForm1::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    emit closed();
}
