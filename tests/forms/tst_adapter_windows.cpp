// SPDX-License-Identifier: MIT
#include "answer_text.h"
#include "modal_answerer.h"
#include "pressure_bar.h"
#include "scripted_adapter.h"
#include "window_fixture.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace
{

// The windows the user can see, by class, in a fixed order.
QStringList visibleWindows()
{
    QStringList names;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            names.append(QString::fromLatin1(w->metaObject()->className()));
    }
    names.sort();
    return names;
}

const QStringList kSeedWindows = {QStringLiteral("TForm1"), QStringLiteral("TForm2")};
const QStringList kPadWindows = {QStringLiteral("TForm1"), QStringLiteral("TForm2"),
                                 QStringLiteral("TForm3")};

// Right, Left, Up, Down, Triangle, Circle, Cross, Square, L1, R1, L2, R2.
const QByteArray kPressures = byteList({0, 1, 47, 48, 100, 254, 255, 0, 9, 0, 0, 200});

// Counts the poll timer's ticks.
struct TickCounter {
    int ticks = 0;
    explicit TickCounter(PollTimer* timer)
    {
        QObject::connect(timer, &PollTimer::timeout, timer, [this] { ++ticks; });
    }
};

} // namespace

class TestAdapterWindows : public QObject
{
    Q_OBJECT
private slots:
    void seedAdapterGetsNoThirdWindowAndOnlyItsPolls_data();
    void seedAdapterGetsNoThirdWindowAndOnlyItsPolls();
    void extendedAdapterOpensThePadWindow_data();
    void extendedAdapterOpensThePadWindow();
    void fullPollsReplaceThePollOneForOne();
    void padWindowDrivesTheAdapter();
    void aDamagedAnswerIsShownAsDamaged_data();
    void aDamagedAnswerIsShownAsDamaged();
    void motorControlsShowWhatTheAdapterDid_data();
    void motorControlsShowWhatTheAdapterDid();
    void motorsStopBeforeThePortCloses_data();
    void motorsStopBeforeThePortCloses();
    void reopenDiscoversAgainAndConfiguresThePad();
    void padWindowKeyBringsItBack_data();
    void padWindowKeyBringsItBack();
    void figuresSurviveClosingThePadWindow();
};

// Each row: how the seed adapter takes the hello. Either way the line carries its polls alone,
// at the timer's ticks, and the user sees the two windows and nothing else.
void TestAdapterWindows::seedAdapterGetsNoThirdWindowAndOnlyItsPolls_data()
{
    QTest::addColumn<int>("bytesPerWrite");
    QTest::newRow("answers at once") << 0;
    QTest::newRow("answers byte by byte") << 1;
}

void TestAdapterWindows::seedAdapterGetsNoThirdWindowAndOnlyItsPolls()
{
    QFETCH(int, bytesPerWrite);
    ScriptedAdapter adapter;
    adapter.extended = false;
    adapter.bytesPerWrite = bytesPerWrite;
    adapter.buttons = byteList({0xef, 0x7f});
    QVERIFY(adapter.start());
    Windows w;
    w.form2->SpinEdit1Change(QStringLiteral("100"));
    TickCounter ticks(w.form2->Timer1);
    QSignalSpy shown(w.form2->Edit1, &QLineEdit::textChanged);
    CONNECT_OR_FAIL(w, adapter.devicePath());
    // Past the hello's second chance.
    QTest::qWait(2600);
    w.form2->Timer1->stop();
    QTest::qWait(50);

    QCOMPARE(visibleWindows(), kSeedWindows);
    QByteArray polls = adapter.heard;
    const qsizetype hellos = polls.count('?');
    polls.replace('?', QByteArray());
    QCOMPARE(hellos, qsizetype(2));
    QCOMPARE(polls, QByteArray(ticks.ticks, '1'));
    QVERIFY(ticks.ticks >= 20);
    QCOMPARE(w.form2->Edit1->text(), answerText(adapter.padBytes().left(8)));
    QVERIFY(shown.size() >= 1);
    QCOMPARE(w.form1->Adapter.discovery().result(), AdapterDiscovery::Result::SeedOnly);
    QVERIFY(w.unexpectedReports.isEmpty());
}

// Each row: how the adapter comes up, and by when the pad window must be there.
void TestAdapterWindows::extendedAdapterOpensThePadWindow_data()
{
    QTest::addColumn<int>("deafForMs");
    QTest::addColumn<int>("bytesPerWrite");
    QTest::addColumn<int>("withinMs");
    QTest::addColumn<int>("hellos");
    QTest::newRow("at once") << 0 << 0 << 600 << 1;
    QTest::newRow("byte by byte") << 0 << 1 << 600 << 1;
    QTest::newRow("behind a boot loader, on the retry") << 1200 << 2 << 2600 << 2;
}

void TestAdapterWindows::extendedAdapterOpensThePadWindow()
{
    QFETCH(int, deafForMs);
    QFETCH(int, bytesPerWrite);
    QFETCH(int, withinMs);
    QFETCH(int, hellos);
    ScriptedAdapter adapter;
    adapter.deafForMs = deafForMs;
    adapter.bootNoise = QByteArray("\x00\xf0\xa5?\x0a boot", 10);
    adapter.bytesPerWrite = bytesPerWrite;
    adapter.pressures = kPressures;
    QVERIFY(adapter.start());
    Windows w;
    w.form2->SpinEdit1Change(QStringLiteral("100"));
    CONNECT_OR_FAIL(w, adapter.devicePath());
    QCOMPARE(visibleWindows(), kSeedWindows);
    QTRY_VERIFY_WITH_TIMEOUT(w.form3->isVisible(), withinMs);
    QCOMPARE(visibleWindows(), kPadWindows);
    // Heard, whether the adapter listened or not.
    QCOMPARE(adapter.heard.count('?'), hellos);
    // Configured: pressure on, and the window shows the pad's answer to it.
    QTRY_COMPARE_WITH_TIMEOUT(w.form3->kindBox->text(), QStringLiteral("DualShock 2"), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(w.form3->pressureBar(PressureButton::R2)->value(), 200, 2000);
    for (int i = 0; i < kPressureCount; ++i)
        QCOMPARE(w.form3->pressureBar(PressureButton(i))->value(), int(quint8(kPressures[i])));
    QVERIFY(adapter.pressure);
    QCOMPARE(adapter.motors, MotorState{});
    // Beside the monitor window, not over it, where the screen has room.
    const QRect screen = w.form2->screen()->availableGeometry();
    if (screen.width() >= w.form2->frameGeometry().width() + w.form3->frameGeometry().width())
        QVERIFY(!w.form3->frameGeometry().intersects(w.form2->frameGeometry()));
    QVERIFY(screen.contains(w.form3->frameGeometry()));
    QVERIFY(w.unexpectedReports.isEmpty());
}

// Once found, every tick sends one full poll and no 0x31; the monitor window's boxes show the
// full poll's eight seed bytes exactly as a 0x31 answer would fill them.
void TestAdapterWindows::fullPollsReplaceThePollOneForOne()
{
    ScriptedAdapter adapter;
    adapter.pressures = kPressures;
    adapter.buttons = byteList({0xee, 0x7b});
    adapter.sticks = byteList({0x00, 0x40, 0xc0, 0xff});
    QVERIFY(adapter.start());
    Windows w;
    w.form2->SpinEdit1Change(QStringLiteral("100"));
    CONNECT_OR_FAIL(w, adapter.devicePath());
    QTRY_VERIFY_WITH_TIMEOUT(w.form3->isVisible(), 1000);
    QTRY_VERIFY_WITH_TIMEOUT(adapter.pressure, 1000);
    // Counted from a quiet line: no poll of an earlier tick still on its way.
    w.form2->Timer1->stop();
    QTest::qWait(50);
    TickCounter ticks(w.form2->Timer1);
    const qsizetype before = adapter.requests.size();
    w.form2->Timer1->start();
    QTest::qWait(1500);
    w.form2->Timer1->stop();
    QTest::qWait(100);

    QByteArray during = adapter.commands().mid(before);
    QCOMPARE(during.count('1'), qsizetype(0));
    QCOMPARE(during.count('P'), qsizetype(ticks.ticks));
    QVERIFY(ticks.ticks >= 10);
    const QByteArray seed = adapter.padBytes().left(8);
    QCOMPARE(w.form2->Edit1->text(), answerText(seed));
    QCOMPARE(w.form2->Edit2->text(), QStringLiteral("121"));
    QCOMPARE(w.form2->Edit3->text(), QStringLiteral("90"));
    QCOMPARE(w.form2->LabeledEdit3->text(), QStringLiteral("0"));
    QCOMPARE(w.form2->LabeledEdit4->text(), QStringLiteral("64"));
    QCOMPARE(w.form2->LabeledEdit1->text(), QStringLiteral("192"));
    QCOMPARE(w.form2->LabeledEdit2->text(), QStringLiteral("255"));
    // Select (data3 bit 0) and L1 (data4 bit 2) read 0, the others 1: red for 1.
    QCOMPARE(w.form2->Shape9->brushColor(), clNone);
    QCOMPARE(w.form2->Shape10->brushColor(), clRed);
    QCOMPARE(w.form2->Shape12->brushColor(), clNone);
    QCOMPARE(w.form2->Shape13->brushColor(), clRed);
    QCOMPARE(w.form2->Shape16->brushColor(), clNone);
    // The bus's counters were asked for about once a second, between polls.
    QVERIFY(during.count('K') >= 1 && during.count('K') <= 3);
}

// The window's controls reach the adapter, and the window shows what the adapter answered.
void TestAdapterWindows::padWindowDrivesTheAdapter()
{
    ScriptedAdapter adapter;
    QVERIFY(adapter.start());
    Windows w;
    w.form2->SpinEdit1Change(QStringLiteral("100"));
    CONNECT_OR_FAIL(w, adapter.devicePath());
    QTRY_VERIFY_WITH_TIMEOUT(w.form3->isVisible(), 1000);
    QTRY_VERIFY_WITH_TIMEOUT(w.form3->pressureMeasuringBox->isEnabled(), 1000);

    // The large motor's slider dragged across: only values on the way reach the adapter, and
    // it ends at the last one.
    for (int v = 0; v <= 180; v += 20)
        w.form3->largeMotorSlider->setValue(v);
    QTRY_COMPARE_WITH_TIMEOUT(adapter.motors, (MotorState{false, 180}), 1000);
    w.form3->smallMotorBox->click();
    QTRY_COMPARE_WITH_TIMEOUT(adapter.motors, (MotorState{true, 180}), 1000);
    w.form3->motorStopButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(adapter.motors, MotorState{}, 1000);

    // Pressure off: the adapter hears it and the pad's answer greys the bars out.
    w.form3->pressureMeasuringBox->click();
    QTRY_VERIFY_WITH_TIMEOUT(!adapter.pressure, 1000);
    QTRY_VERIFY_WITH_TIMEOUT(!w.form3->pressureReason().isEmpty(), 1000);
    QCOMPARE(w.form1->Adapter.pressure(), false);

    w.form3->counterResetButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(adapter.commands().contains('k'), 1000);
    QVERIFY(w.unexpectedReports.isEmpty());
}

// Each row: how a worn pad damages its exchanges. The monitor window shows the eight bytes as
// they came; the pad window shows the exchange as damaged, naming the counter, and keeps what
// the last sound answer showed.
void TestAdapterWindows::aDamagedAnswerIsShownAsDamaged_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a short answer: no ACK after two bytes")
        << int(kBusNoAck) << "121,90,255,255,255,255,255,255"
        << "Sérült válasz: Nincs ACK.";
    QTest::newRow("a wrong 0x5A") << int(kBusBad5A) << "121,255,255,255,255,255,255,255"
                                  << "Sérült válasz: Hibás 0x5A.";
}

void TestAdapterWindows::aDamagedAnswerIsShownAsDamaged()
{
    QFETCH(int, fault);
    QFETCH(QString, answers);
    QFETCH(QString, reason);
    ScriptedAdapter adapter;
    adapter.bytesPerWrite = 2;
    adapter.pressures = kPressures;
    QVERIFY(adapter.start());
    Windows w;
    w.form2->SpinEdit1Change(QStringLiteral("100"));
    CONNECT_OR_FAIL(w, adapter.devicePath());
    QTRY_VERIFY_WITH_TIMEOUT(w.form3->isVisible(), 1000);
    QTRY_COMPARE_WITH_TIMEOUT(w.form3->pressureBar(PressureButton::R2)->value(), 200, 2000);

    adapter.busFault = std::uint8_t(fault);
    QTRY_COMPARE_WITH_TIMEOUT(w.form2->Edit1->text(), answers, 1000);
    QCOMPARE(w.form2->Edit2->text(), QStringLiteral("121"));
    QTRY_COMPARE_WITH_TIMEOUT(w.form3->pressureReason(), reason, 1000);
    QCOMPARE(w.form3->stickReason(), reason);
    QCOMPARE(w.form3->kindBox->text(), QStringLiteral("DualShock 2"));
    QVERIFY(!w.form3->pressureBar(PressureButton::R2)->isEnabled());
    QCOMPARE(w.form3->pressureBar(PressureButton::R2)->value(), 200);

    // Sound again: live.
    adapter.busFault = 0;
    QTRY_COMPARE_WITH_TIMEOUT(w.form3->pressureReason(), QString(), 1000);
    QVERIFY(w.form3->pressureBar(PressureButton::R2)->isEnabled());
    QVERIFY(w.unexpectedReports.isEmpty());
}

// Each row: how the adapter comes to stop motors the window asked to run, by itself. The
// controls follow it, and say why.
void TestAdapterWindows::motorControlsShowWhatTheAdapterDid_data()
{
    QTest::addColumn<QString>("event");
    QTest::newRow("the pad pulled out and back") << "unplug";
    // Nothing runs in this thread meanwhile: neither the window's polls nor the adapter.
    QTest::newRow("psxpad stalled past the watchdog") << "stall";
}

void TestAdapterWindows::motorControlsShowWhatTheAdapterDid()
{
    QFETCH(QString, event);
    ScriptedAdapter adapter;
    adapter.bytesPerWrite = 3;
    QVERIFY(adapter.start());
    Windows w;
    w.form2->SpinEdit1Change(QStringLiteral("100"));
    CONNECT_OR_FAIL(w, adapter.devicePath());
    QTRY_VERIFY_WITH_TIMEOUT(w.form3->isVisible(), 1000);
    QTRY_VERIFY_WITH_TIMEOUT(w.form3->pressureMeasuringBox->isEnabled(), 1000);
    w.form3->smallMotorBox->click();
    w.form3->largeMotorSlider->setValue(255);
    QTRY_COMPARE_WITH_TIMEOUT(adapter.motors, (MotorState{true, 255}), 1000);
    QTRY_VERIFY_WITH_TIMEOUT(w.form3->smallMotorBox->isChecked(), 1000);
    QCOMPARE(w.form3->motorNote(), QString());

    if (event == QLatin1String("unplug")) {
        adapter.padPresent = false;
        QTRY_COMPARE_WITH_TIMEOUT(w.form3->motorNote(),
                                  QStringLiteral("Leálltak: nincs kontroller."), 2000);
        QCOMPARE(adapter.motors, MotorState{});
        QVERIFY(!w.form3->smallMotorBox->isChecked());
        QCOMPARE(w.form3->largeMotorSlider->value(), 0);
        adapter.padPresent = true;
    } else {
        QThread::msleep(kMotorWatchdogMs + 300);
    }
    // The session writes the asked motors again; the controls follow the adapter's answer, and
    // the note says they had stopped.
    QTRY_COMPARE_WITH_TIMEOUT(w.form3->motorNote(),
                              QStringLiteral("Újraindítva: az adapter leállította őket."), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(w.form3->smallMotorBox->isChecked(), 1000);
    QCOMPARE(w.form3->largeMotorSlider->value(), 255);
    QCOMPARE(adapter.motors, (MotorState{true, 255}));
    const QList<MotorState> changes = adapter.motorChanges;
    QVERIFY(changes.size() >= 2);
    QCOMPARE(changes.at(changes.size() - 2), MotorState{});
    QVERIFY(w.unexpectedReports.isEmpty());
}

// Each row: how the tool lets go of the port. The stop must have reached the adapter first.
void TestAdapterWindows::motorsStopBeforeThePortCloses_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Kilép") << QStringLiteral("button");
    QTest::newRow("close request on the monitor window") << QStringLiteral("close");
}

void TestAdapterWindows::motorsStopBeforeThePortCloses()
{
    QFETCH(QString, how);
    ScriptedAdapter adapter;
    QVERIFY(adapter.start());
    Windows w;
    w.form2->SpinEdit1Change(QStringLiteral("100"));
    CONNECT_OR_FAIL(w, adapter.devicePath());
    QTRY_VERIFY_WITH_TIMEOUT(w.form3->isVisible(), 1000);
    w.form3->smallMotorBox->click();
    w.form3->largeMotorSlider->setValue(230);
    QTRY_COMPARE_WITH_TIMEOUT(adapter.motors, (MotorState{true, 230}), 1000);

    // The adapter is looked at while the information box is up: the stop is already there.
    MotorState atTheBox{true, 1};
    bool portOpenAtTheBox = false;
    ModalAnswerer box([&](QMessageBox& b) {
        atTheBox = adapter.motors;
        portOpenAtTheBox = w.form1->ComPort1.connected();
        ModalAnswerer::pressOk(b);
    });
    if (how == QLatin1String("button"))
        w.form2->Button1->click();
    else
        w.form2->close();
    QTRY_VERIFY_WITH_TIMEOUT(box.seen(), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(!w.form1->ComPort1.connected(), 2000);
    QVERIFY(portOpenAtTheBox);
    QCOMPARE(atTheBox, MotorState{});
    QCOMPARE(adapter.motors, MotorState{});
    QVERIFY(!w.form3->isVisible());
    QVERIFY(!w.form2->isVisible());
}

// The adapter is unplugged and comes back under its name: one report, polls resume, discovery
// runs again on the new line, the settings go out again and the window shows the pad.
void TestAdapterWindows::reopenDiscoversAgainAndConfiguresThePad()
{
    QTemporaryDir folder;
    ScriptedAdapter adapter;
    adapter.pressures = kPressures;
    QVERIFY(adapter.start(folder.filePath(QStringLiteral("pad"))));
    Windows w;
    ReportRecorder reports;
    w.form2->SpinEdit1Change(QStringLiteral("100"));
    CONNECT_OR_FAIL(w, adapter.devicePath());
    QTRY_VERIFY_WITH_TIMEOUT(w.form3->isVisible(), 1000);
    QTRY_COMPARE_WITH_TIMEOUT(w.form3->kindBox->text(), QStringLiteral("DualShock 2"), 2000);
    w.form3->largeMotorSlider->setValue(150);
    QTRY_COMPARE_WITH_TIMEOUT(adapter.motors, (MotorState{false, 150}), 1000);

    adapter.unplug();
    QTRY_COMPARE_WITH_TIMEOUT(reports.texts.size(), 1, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(w.form3->kindBox->text(), QStringLiteral("nincs"), 1000);
    QCOMPARE(w.form3->largeMotorSlider->value(), 0);
    adapter.requests.clear();
    QVERIFY(adapter.plugIn());
    // The board starts with its own settings; the tool's come back once it is found again.
    QTRY_VERIFY_WITH_TIMEOUT(adapter.pressure, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(w.form3->kindBox->text(), QStringLiteral("DualShock 2"), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(w.form3->pressureBar(PressureButton::R2)->value(), 200, 2000);
    const QByteArray commands = adapter.commands();
    QVERIFY2(commands.startsWith('1'), commands.constData());
    QCOMPARE(commands.count('?'), qsizetype(1));
    // Polls went on with 0x31 until the hello was answered; full polls from then on.
    const qsizetype found = commands.indexOf('?');
    QCOMPARE(commands.left(found).count('P'), qsizetype(0));
    QCOMPARE(commands.mid(found).count('1'), qsizetype(0));
    // Both motors off before anything else on the new line.
    QCOMPARE(adapter.requestsOf('R').first().bytes, motorsRequest({}));
    QCOMPARE(adapter.motors, MotorState{});
    QCOMPARE(reports.texts.size(), 1);
    QVERIFY(w.form2->Timer1->isActive());
}

// Each row: which adapter. With psxpad's own, the pad window, closed, comes back at F3 on the
// monitor window, which names the key in its tooltip; with a seed adapter, F3 opens nothing and
// the monitor window has no tooltip, as before.
void TestAdapterWindows::padWindowKeyBringsItBack_data()
{
    QTest::addColumn<bool>("extended");
    QTest::newRow("psxpad's own adapter") << true;
    QTest::newRow("a seed adapter") << false;
}

void TestAdapterWindows::padWindowKeyBringsItBack()
{
    QFETCH(bool, extended);
    ScriptedAdapter adapter;
    adapter.extended = extended;
    adapter.bytesPerWrite = 1;
    QVERIFY(adapter.start());
    Windows w;
    w.form2->SpinEdit1Change(QStringLiteral("100"));
    CONNECT_OR_FAIL(w, adapter.devicePath());
    if (extended) {
        QTRY_VERIFY_WITH_TIMEOUT(w.form3->isVisible(), 1000);
        QVERIFY(w.form2->toolTip().startsWith(QStringLiteral("F3:")));
        w.form3->close();
        QVERIFY(!w.form3->isVisible());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(w.form1->Adapter.discovery().result(),
                                  AdapterDiscovery::Result::SeedOnly, 3000);
        QVERIFY(w.form2->toolTip().isEmpty());
    }
    w.form2->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.form2.get()));
    QTest::keyClick(w.form2.get(), Qt::Key_F3);
    QTRY_COMPARE_WITH_TIMEOUT(w.form3->isVisible(), extended, 1000);
    QCOMPARE(visibleWindows(), extended ? kPadWindows : kSeedWindows);
    if (extended) {
        // Placed as it first was: beside the monitor window on this screen, which has room.
        QVERIFY(!w.form3->frameGeometry().intersects(w.form2->frameGeometry()));
        QVERIFY(w.form2->screen()->availableGeometry().contains(w.form3->frameGeometry()));
        // Still the adapter's: it drives the motors as before.
        w.form3->largeMotorSlider->setValue(120);
        QTRY_COMPARE_WITH_TIMEOUT(adapter.motors, (MotorState{false, 120}), 1000);
    }
    QVERIFY(w.unexpectedReports.isEmpty());
}

// A repairer closes the pad window and brings it back with F3: the lightest and hardest presses
// and the sticks' figures gathered so far are still there. Only "Nullázás" (or a new
// connection) starts them again.
void TestAdapterWindows::figuresSurviveClosingThePadWindow()
{
    ScriptedAdapter adapter;
    adapter.pressures = kPressures;
    adapter.bytesPerWrite = 3;
    QVERIFY(adapter.start());
    Windows w;
    w.form2->SpinEdit1Change(QStringLiteral("100"));
    CONNECT_OR_FAIL(w, adapter.devicePath());
    QTRY_VERIFY_WITH_TIMEOUT(w.form3->isVisible(), 1000);
    QTRY_COMPARE_WITH_TIMEOUT(w.form3->pressureRanges()[int(PressureButton::Circle)].highest, 254,
                              2000);
    QTRY_VERIFY_WITH_TIMEOUT(w.form3->stickStats().answers() >= 10, 5000);
    // Every button released from now on: a release is no press, so the ranges keep what the
    // presses above gave them unless something starts them again.
    adapter.pressures = QByteArray(kPressureCount, '\0');
    QTest::qWait(300);
    const PressureRanges ranges = w.form3->pressureRanges();
    const qint64 answers = w.form3->stickStats().answers();

    w.form3->close();
    QVERIFY(!w.form3->isVisible());
    w.form2->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.form2.get()));
    QTest::keyClick(w.form2.get(), Qt::Key_F3);
    QTRY_VERIFY_WITH_TIMEOUT(w.form3->isVisible(), 1000);
    for (int i = 0; i < kPressureCount; ++i)
        QCOMPARE(w.form3->pressureRanges()[i], ranges[i]);
    QCOMPARE(w.form3->pressureBar(PressureButton::Circle)->highest(), 254);
    QVERIFY2(w.form3->stickStats().answers() >= answers,
             qPrintable(QStringLiteral("%1 answers after F3, %2 before")
                            .arg(w.form3->stickStats().answers())
                            .arg(answers)));
    QVERIFY(!w.form3->leftXCentreBox->text().isEmpty());

    w.form3->pressureResetButton->click();
    QCOMPARE(w.form3->pressureRanges()[int(PressureButton::Circle)], PressureRange{});
    QCOMPARE(w.form3->pressureBar(PressureButton::Circle)->highest(), -1);
    QVERIFY(w.unexpectedReports.isEmpty());
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TestAdapterWindows test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_adapter_windows.moc"
