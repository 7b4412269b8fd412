// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_protocol.h"
#include "guided_test.h"

#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

// What the guided test window reads of the connection it is opened on.
struct GuidedTestLine {
    std::function<bool()> extendedAdapter; // psxpad's own adapter answers on the line
    std::function<QString()> port;         // the port, as it was named
};

// The guided test in a window of its own ("Vezetett teszt", F4 on the monitor window). It is
// told every answer while it is open, asks for the motors and the bus clock a step needs by its
// signals, and keeps its record in a file that is written after every step: the program or the
// adapter may go away, and the test goes on. The program's start-up wires it to the connection
// (app/guided_test_wiring.h).
class GuidedTestWindow : public QWidget
{
    Q_OBJECT
public:
    explicit GuidedTestWindow(GuidedTestLine line, QWidget* parent = nullptr);
    ~GuidedTestWindow() override;

    void takeSeedAnswer(const ControllerState& answer);
    void takeFullPoll(const FullPoll& poll);
    void takeMotors(const MotorState& motors);
    void takeBusClock(BusClock clock);
    void takePadInfo(const PadInfo& info);
    void takeAdapter(const AdapterSignature& signature);
    void adapterGone();

    const GuidedTest& test() const { return m_test; }
    QString recordPath() const { return m_recordPath; }
    // Where records are kept: one JSON file per pad, named by the date it began. A test keeps
    // its own elsewhere.
    static QString recordsFolder();
    static void setRecordsFolder(const QString& folder);

    // The HTML page and the PDF beside the record; false when a file could not be written.
    bool writeReport();

signals:
    // What a step needs of psxpad's adapter, and what closing the window puts back.
    void motorsRequested(const MotorState& motors);
    void busClockRequested(BusClock clock);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void begin(PadKind kind, int id);
    // The kinds the pad's answers fit, this one chosen; hidden when they fit one.
    void showKindChoice(PadKind chosen);
    void finishStep();
    void skipStep();
    void repeatStep();
    void backStep();
    void felt(bool yes);
    // After any change: the table and the labels show the record, the adapter is asked what
    // the step needs, the record is written when a step ended.
    void changed();
    void applyWants();
    void writeRecord();

    GuidedTestLine m_line;
    GuidedTest m_test;
    GuidedTest::AdapterFacts m_facts;
    bool m_factsKnown = false;
    PadKind m_answeredKind = PadKind::None; // as the pad's answers give it
    int m_padId = -1;
    std::optional<BusClock> m_foundClock;
    std::optional<MotorState> m_motorsAsked;
    std::optional<BusClock> m_clockAsked;
    std::optional<BusClock> m_clockConfirmed; // as the adapter last answered
    QString m_recordPath;
    QList<StepResult> m_written;

    QLabel* m_pad = nullptr;
    QLabel* m_kindLabel = nullptr;
    QComboBox* m_kindChoice = nullptr;
    QLabel* m_prompt = nullptr;
    QLabel* m_seen = nullptr;
    QTableWidget* m_steps = nullptr;
    QLineEdit* m_serial = nullptr;
    QPlainTextEdit* m_note = nullptr;
    QLabel* m_status = nullptr;
};

// The monitor window's key that opens the guided test, and its window's title.
inline constexpr auto kGuidedTestKey = Qt::Key_F4;
inline const QString kGuidedTestTitle = QStringLiteral("Vezetett teszt");
