// SPDX-License-Identifier: MIT
#include "Unit2.h"

#include "Unit1.h"
#include "adapter_leave.h"
#include "error_report.h"
#include "screen_placement.h"
#include "seed_places.h"
#include "session_clock.h"
#include "window_font.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent) : QWidget(parent), Timer1(new PollTimer(this)), m_display(*this)
{
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(size());
    placeOnScreen(this, kMonitorWindowPlace);
    applyWindowFont(this);
    m_display.findIndicators();

    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(SpinEdit1->value());

    connect(Timer1, &PollTimer::timeout, this, [this] { guarded([this] { Timer1Timer(); }); });
    connect(SpinEdit1, &SpinEdit::changed, this, &TForm2::SpinEdit1Change);
    connect(Button1, &QPushButton::clicked, this, [this] { guarded([this] { Button1Click(); }); });
}

void TForm2::Timer1Timer()
{
    // The poll goes out first: drawing the indicator takes longer than the write and would make
    // every poll late by it, and nobody can see which of the two came first. A tick whose write
    // fails shows red all the same: it did try to poll.
    const auto indicate = qScopeGuard([this] { Shape16->repaintWith(clRed); });
    SerialLink& link = Form1->ComPort1;
    const bool wasLost = link.lost();
    const qint64 now = sessionNowMs();
    Form1->Adapter.poll(link, now);
    // The link reopens itself inside a write once the adapter is back: a new open, so a new
    // discovery.
    if (wasLost && !link.lost())
        Form1->Adapter.opened(now);
}

void TForm2::SpinEdit1Change(const QString& text)
{
    bool isNumber = false;
    const int typed = text.trimmed().toInt(&isNumber);
    if (!isNumber)
        return;
    const int interval = std::clamp(typed, SpinEdit1->minimum(), SpinEdit1->maximum());
    // A running timer starts its count again on every setInterval, even to the same value.
    if (interval != Timer1->interval())
        Timer1->setInterval(interval);
}

void TForm2::Button1Click()
{
    if (m_exiting)
        return;
    m_exiting = true;
    Timer1->stop();
    leaveAdapterBeforeClose(Form1->ComPort1, Form1->Adapter);
    QMessageBox::information(this, QStringLiteral("Information"),
                             QStringLiteral("A program most kilep."));
    Form1->ComPort1.close();
    Form1->Adapter.closed();
    Form1->Receive.end();
    emit windowsClosing();
    m_closeAccepted = true;
    close();
    Form1->close();
}

void TForm2::closeEvent(QCloseEvent* event)
{
    if (m_closeAccepted) {
        event->accept();
        return;
    }
    // Run it once the close request has returned: the procedure closes this window itself.
    event->ignore();
    if (!m_exiting)
        QTimer::singleShot(0, this, [this] { guarded([this] { Button1Click(); }); });
}
