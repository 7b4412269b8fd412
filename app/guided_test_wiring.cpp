// SPDX-License-Identifier: MIT
#include "guided_test_wiring.h"

#include "Unit1.h"
#include "Unit2.h"
#include "adapter_answers.h"
#include "adapter_requests.h"
#include "adapter_view.h"
#include "error_report.h"
#include "guided_test_window.h"

#include <QShortcut>

GuidedTestWiring::GuidedTestWiring(TForm1& connection, TForm2& monitor)
    : QObject(&monitor), m_connection(connection)
{
    // Each of these reaches the window only while it is open.
    const AdapterView* view = &connection.adapterView();
    auto pass = [this](auto signal, auto take) {
        connect(&m_connection.adapterView(), signal, this, [this, take](const auto&... values) {
            if (m_window)
                (m_window.data()->*take)(values...);
        });
    };
    pass(&AdapterView::found, &GuidedTestWindow::takeAdapter);
    pass(&AdapterView::padInfoArrived, &GuidedTestWindow::takePadInfo);
    pass(&AdapterView::fullPollArrived, &GuidedTestWindow::takeFullPoll);
    pass(&AdapterView::motorsArrived, &GuidedTestWindow::takeMotors);
    pass(&AdapterView::gone, &GuidedTestWindow::adapterGone);
    connect(view, &AdapterView::exchangeDone, this, [this](const AdapterExchange& exchange) {
        if (!m_window || !exchange.frame ||
            exchange.command != std::uint8_t(AdapterCommand::BusClock))
            return;
        if (const auto clock = decodeBusClock(*exchange.frame))
            m_window->takeBusClock(clock->clock);
    });
    monitor.display().setAnswerListener([this](const ControllerState& answer) {
        if (m_window)
            m_window->takeSeedAnswer(answer);
    });

    auto* key = new QShortcut(QKeySequence(kGuidedTestKey), &monitor);
    connect(key, &QShortcut::activated, this, [this] { guarded([this] { open(); }); });
    connect(&monitor, &TForm2::windowsClosing, this, [this] {
        if (m_window)
            m_window->close();
    });
}

GuidedTestWiring::~GuidedTestWiring()
{
    delete m_window.data();
}

GuidedTestWindow* GuidedTestWiring::window() const
{
    return m_window.data();
}

void GuidedTestWiring::open()
{
    if (!m_window) {
        TForm1& connection = m_connection;
        m_window = new GuidedTestWindow({[&connection] { return connection.Adapter.extended(); },
                                         [&connection] {
                                             return connection.ComPort1.port();
                                         }});
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        connect(
            m_window, &GuidedTestWindow::motorsRequested, &connection,
            [&connection](const MotorState& motors) { connection.Adapter.requestMotors(motors); });
        connect(m_window, &GuidedTestWindow::busClockRequested, &connection,
                [&connection](BusClock clock) { connection.Adapter.requestBusClock(clock); });
        if (connection.Adapter.signature()) {
            m_window->takeAdapter(*connection.Adapter.signature());
            // The pad's kind, asked now: the pad window had it before this window was open.
            connection.Adapter.send(adapterRequest(AdapterCommand::PadInfo));
        }
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

GuidedTestWiring& wireGuidedTest(TForm1& form1, TForm2& form2)
{
    return *new GuidedTestWiring(form1, form2);
}
