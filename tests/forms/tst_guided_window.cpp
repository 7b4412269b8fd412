// SPDX-License-Identifier: MIT
#include "answer_text.h"
#include "button_table.h"
#include "guided_test_window.h"
#include "guided_test_wiring.h"
#include "record_json.h"
#include "scripted_adapter.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// The two button bytes of the pad with these buttons pressed: a pressed button is a 0 bit.
QByteArray buttonBytes(std::initializer_list<PadButton> pressed)
{
    std::uint8_t data[2] = {0xff, 0xff};
    for (PadButton b : pressed) {
        const ButtonRow& row = buttonRow(b);
        data[row.answerByte - 3] &= std::uint8_t(~(1u << row.bit));
    }
    return byteList({data[0], data[1]});
}

const TestStep& stepAt(const Windows& w, int index)
{
    return w.guided->window()->test().record().steps[index];
}

std::optional<TestRecord> recordOnDisk(const Windows& w)
{
    QFile file(w.guided->window()->recordPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return recordFromJson(file.readAll());
}

} // namespace

class TestGuidedWindow : public QObject
{
    Q_OBJECT

private slots:
    // A folder of its own per test: another run of this test beside it has its own too.
    void init()
    {
        m_records = std::make_unique<QTemporaryDir>();
        GuidedTestWindow::setRecordsFolder(m_records->filePath("records"));
    }
    void cleanup() { m_records.reset(); }

    // F4 opens the test; a button pressed and let go passes, one pressed with L1 held fails
    // naming L1, a motor runs while it is asked about and stops after; the adapter pulled out
    // mid-test keeps every figure, and the test goes on once it is back.
    void stepsThroughTheAdapter()
    {
        QTemporaryDir folder;
        ScriptedAdapter adapter;
        adapter.bytesPerWrite = 3; // answers in pieces, as a USB serial converter hands them
        QVERIFY(adapter.start(folder.filePath(QStringLiteral("pad"))));
        Windows w;
        ReportRecorder reports;
        w.form2->SpinEdit1Change(QStringLiteral("100"));
        CONNECT_OR_FAIL(w, adapter.devicePath());
        QTRY_VERIFY_WITH_TIMEOUT(w.form1->Adapter.extended(), 3000);
        w.form2->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.form2.get()));
        QTest::keyClick(w.form2.get(), kGuidedTestKey);
        QTRY_VERIFY_WITH_TIMEOUT(w.guided->window() && w.guided->window()->isVisible(), 1000);
        QCOMPARE(w.guided->window()->windowTitle(), kGuidedTestTitle);
        QTRY_VERIFY_WITH_TIMEOUT(w.guided->window()->test().begun(), 3000);
        QCOMPARE(w.guided->window()->test().record().kind, PadKind::DualShock2);
        QCOMPARE(w.guided->window()->test().currentIndex(), 0);
        QCOMPARE(stepAt(w, 0).item, int(PadButton::Select));

        adapter.buttons = buttonBytes({PadButton::Select});
        QTRY_VERIFY_WITH_TIMEOUT(stepAt(w, 0).figures.pressedAnswers > 0, 2000);
        adapter.buttons = buttonBytes({});
        QTRY_COMPARE_WITH_TIMEOUT(stepAt(w, 0).result, StepResult::Passed, 2000);

        const int second = w.guided->window()->test().currentIndex();
        adapter.buttons = buttonBytes({PadButton::L1, stepAt(w, second).item == int(PadButton::R3)
                                                          ? PadButton::R3
                                                          : PadButton::Select});
        QTRY_VERIFY_WITH_TIMEOUT(stepAt(w, second).figures.othersPressed != 0, 2000);
        adapter.buttons = buttonBytes({PadButton::L1});
        QTest::keyClick(w.guided->window(), Qt::Key_Return);
        QCOMPARE(stepAt(w, second).result, StepResult::Failed);
        QVERIFY(QStringList(buttonNames(stepAt(w, second).figures.othersPressed)).contains("L1"));
        adapter.buttons = buttonBytes({});
        // On disk before anything else happens.
        const auto kept = recordOnDisk(w);
        QVERIFY(kept);
        QCOMPARE(kept->steps[0].result, StepResult::Passed);
        QCOMPARE(kept->steps[second].result, StepResult::Failed);

        // Skipped from the keyboard to the small motor.
        while (w.guided->window()->test().current() &&
               w.guided->window()->test().current()->kind != StepKind::Motor)
            QTest::keyClick(w.guided->window(), Qt::Key_S);
        const int motor = w.guided->window()->test().currentIndex();
        QCOMPARE(stepAt(w, motor).item, int(Motor::Small));
        QTRY_COMPARE_WITH_TIMEOUT(adapter.motors, (MotorState{true, 0}), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(stepAt(w, motor).figures.confirmedOn, 2000);
        QTest::keyClick(w.guided->window(), Qt::Key_I);
        QTRY_COMPARE_WITH_TIMEOUT(adapter.motors, MotorState{}, 2000);
        QTRY_COMPARE_WITH_TIMEOUT(stepAt(w, motor).result, StepResult::Passed, 2000);
        QCOMPARE(stepAt(w, motor + 1).result, StepResult::Pending);
        QTRY_COMPARE_WITH_TIMEOUT(adapter.motors, (MotorState{false, 255}), 2000);

        // Pulled out with the large motor's step under way: the figures stay.
        const TestRecord before = w.guided->window()->test().record();
        adapter.unplug();
        QTRY_COMPARE_WITH_TIMEOUT(reports.texts.size(), 1, 2000);
        QVERIFY(w.guided->window()->isVisible());
        QCOMPARE(w.guided->window()->test().record().steps[0], before.steps[0]);
        QCOMPARE(w.guided->window()->test().currentIndex(), motor + 1);
        QVERIFY(adapter.plugIn());
        // The board came back with its motors off; the step asks for its motor again.
        QTRY_COMPARE_WITH_TIMEOUT(adapter.motors, (MotorState{false, 255}), 4000);
        QTest::keyClick(w.guided->window(), Qt::Key_N);
        QTRY_COMPARE_WITH_TIMEOUT(stepAt(w, motor + 1).result, StepResult::Failed, 2000);
        QVERIFY(QStringList(stepAt(w, motor + 1).failures).contains("motor_not_felt"));
        QTRY_COMPARE_WITH_TIMEOUT(adapter.motors, MotorState{}, 2000);

        // The report, at any time, beside the record.
        QTest::keyClick(w.guided->window(), Qt::Key_P);
        QString base = w.guided->window()->recordPath();
        base.chop(5);
        QVERIFY(QFile::exists(base + ".html"));
        QVERIFY(QFile(base + ".pdf").size() > 1000);
        QVERIFY(w.unexpectedReports.isEmpty());
    }

    // Closed and opened again for the same kind of pad: the unfinished record goes on.
    void unfinishedRecordGoesOn()
    {
        ScriptedAdapter adapter;
        QVERIFY(adapter.start());
        Windows w;
        w.form2->SpinEdit1Change(QStringLiteral("100"));
        CONNECT_OR_FAIL(w, adapter.devicePath());
        QTRY_VERIFY_WITH_TIMEOUT(w.form1->Adapter.extended(), 3000);
        w.guided->open();
        QTRY_VERIFY_WITH_TIMEOUT(w.guided->window()->test().begun(), 3000);
        QTest::keyClick(w.guided->window(), Qt::Key_S);
        QTest::keyClick(w.guided->window(), Qt::Key_S);
        const QString path = w.guided->window()->recordPath();
        w.guided->window()->close();
        QTRY_VERIFY(!w.guided->window());
        w.guided->open();
        QTRY_VERIFY_WITH_TIMEOUT(w.guided->window()->test().begun(), 3000);
        QCOMPARE(w.guided->window()->recordPath(), path);
        QCOMPARE(w.guided->window()->test().currentIndex(), 2);
        QCOMPARE(stepAt(w, 1).result, StepResult::Skipped);
    }

    // The seed's 8-byte poll: the buttons run on its bytes, what it cannot measure says so.
    void seedAdapterMeasuresButtonsOnly()
    {
        ScriptedAdapter adapter;
        adapter.extended = false;
        adapter.bytesPerWrite = 1;
        QVERIFY(adapter.start());
        Windows w;
        w.form2->SpinEdit1Change(QStringLiteral("100"));
        CONNECT_OR_FAIL(w, adapter.devicePath());
        w.guided->open();
        QTRY_VERIFY_WITH_TIMEOUT(w.guided->window()->test().begun(), 3000);
        const TestRecord& record = w.guided->window()->test().record();
        QVERIFY(!record.extendedAdapter);
        int notMeasurable = 0;
        auto* table = w.guided->window()->findChild<QTableWidget*>();
        QVERIFY(table);
        for (int i = 0; i < record.steps.size(); ++i) {
            const TestStep& s = record.steps[i];
            const bool measurable = s.kind == StepKind::Button || s.kind == StepKind::Stick;
            QCOMPARE(s.result == StepResult::NotMeasurable, !measurable);
            if (!measurable) {
                ++notMeasurable;
                QCOMPARE(table->item(i, 1)->text(),
                         QStringLiteral("ezzel az adapterrel nem mérhető"));
            }
        }
        QVERIFY(notMeasurable >= 3); // the motors and the bus at least
        adapter.buttons = buttonBytes({PadButton::Select});
        QTRY_VERIFY_WITH_TIMEOUT(stepAt(w, 0).figures.pressedAnswers > 0, 2000);
        adapter.buttons = buttonBytes({});
        QTRY_COMPARE_WITH_TIMEOUT(stepAt(w, 0).result, StepResult::Passed, 2000);
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("jó"));
    }

    // A pad that answers as a DualShock may be a guitar: the person says so, and the guitar's
    // steps follow, its frets read at the bits they take; the answers that go on coming, still
    // a DualShock's, leave the choice alone.
    void kindChosenForAPadThatAnswersAsAnother()
    {
        ScriptedAdapter adapter;
        adapter.extended = false;
        QVERIFY(adapter.start());
        Windows w;
        w.form2->SpinEdit1Change(QStringLiteral("100"));
        CONNECT_OR_FAIL(w, adapter.devicePath());
        w.guided->open();
        QTRY_VERIFY_WITH_TIMEOUT(w.guided->window() && w.guided->window()->test().begun(), 3000);
        GuidedTestWindow* window = w.guided->window();
        QCOMPARE(window->test().record().kind, PadKind::DualShock);
        auto* choice = window->findChild<QComboBox*>();
        QVERIFY(choice);
        QVERIFY(choice->isVisible());
        QCOMPARE(choice->count(), 2);
        QCOMPARE(choice->currentText(), QStringLiteral("DualShock"));
        QCOMPARE(choice->itemText(1), QStringLiteral("gitár"));
        const QString dualShockRecord = window->recordPath();
        choice->setCurrentIndex(1);
        emit choice->activated(1);
        QCOMPARE(window->test().record().kind, PadKind::Guitar);
        QVERIFY(window->recordPath() != dualShockRecord);
        QCOMPARE(stepItemName(*window->test().current()), QStringLiteral("green"));
        adapter.buttons = buttonBytes({PadButton::R2});
        QTRY_VERIFY_WITH_TIMEOUT(stepAt(w, 0).figures.pressedAnswers > 0, 2000);
        adapter.buttons = buttonBytes({});
        QTRY_COMPARE_WITH_TIMEOUT(stepAt(w, 0).result, StepResult::Passed, 2000);
        QCOMPARE(window->test().record().kind, PadKind::Guitar);
        QCOMPARE(choice->currentText(), QStringLiteral("gitár"));
    }

private:
    std::unique_ptr<QTemporaryDir> m_records;
};

QTEST_MAIN(TestGuidedWindow)
#include "tst_guided_window.moc"
