// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_session.h"
#include "adapter_view.h"
#include "receive_state.h"
#include "serial_link.h"
#include "session_clock.h"
#include "ui_Unit1.h"

#include <QWidget>

// The connection window, the program's main window: lists the ports, connects to the chosen one
// and hands over to the monitor window. It owns the line to the device and the receive state.
class TForm1 : public QWidget, public Ui::TForm1
{
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    SerialLink ComPort1;
    ReceiveState Receive;
    // Which adapter is on the line, and what its extended answers say.
    AdapterSession Adapter{Receive};

    void FormCreate();
    void Button1Click();
    void ComPort1RxChar(int count);
    void ComboBox1DropDown();
    void ComPort1DeviceLost(const LineLoss& loss);

    // What the adapter tells beyond the poll's answer, as signals.
    AdapterView& adapterView() { return m_adapterView; }

signals:
    // The main window has closed: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void fillPortList();

    AdapterView m_adapterView;
};

extern TForm1* Form1;

inline const QString kNoPortChosen = QStringLiteral("COM portok");
