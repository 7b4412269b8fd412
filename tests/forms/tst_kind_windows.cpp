// SPDX-License-Identifier: MIT
#include "controller_panel.h"
#include "dance_mat_panel.h"
#include "kind_panel.h"
#include "mouse_trail_panel.h"
#include "pad_panels.h"
#include "raw_answer_panel.h"
#include "sim_process.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QTest>

// Every kind end to end: the firmware on the simulated board (psxpad-adapter-sim) with a pad of
// that kind in its socket, the windows connected to its port as a user connects them. The pad
// window shows the kind's panel with what the model was told to send; the monitor window shows
// the 8 bytes the seed's poll gives, written here by hand, whatever the kind.

Q_DECLARE_METATYPE(PadKind)
Q_DECLARE_METATYPE(PadPanel)

namespace
{
constexpr int kFirmwareMs = 15000; // the board's start, discovery, the pad's first answers

QStringList simArguments(const QString& kind, const QString& report, const QString& fields)
{
    QStringList arguments{QStringLiteral("--name"), QStringLiteral("pad"), QStringLiteral("--pad"),
                          kind};
    if (!report.isEmpty())
        arguments << QStringLiteral("--report") << report;
    if (!fields.isEmpty())
        arguments << QStringLiteral("--field") << fields;
    return arguments;
}

QString fieldsText(const KindPanel& panel)
{
    QStringList fields;
    for (const FieldValue& field : panel.reading().fields)
        fields << QStringLiteral("%1=%2").arg(QLatin1String(field.key)).arg(field.value);
    return fields.join(u' ');
}

bool besideEachOther(const Windows& w)
{
    return !w.form3->frameGeometry().intersects(w.form2->frameGeometry());
}
} // namespace

class TestKindWindows : public QObject
{
    Q_OBJECT
private slots:
    void eachKindThroughTheFirmware_data();
    void eachKindThroughTheFirmware();
    void aPadSwappedMidRunChangesThePanels();
    void theSlotSelectorShowsAMultitapsPads();
};

// Each row: the model's kind, its starting report (the buttons held) and fields; the kind shown,
// its panel (Pressures for the DualShock's own), the buttons and fields that panel holds, and the
// 8 bytes the monitor window shows.
void TestKindWindows::eachKindThroughTheFirmware_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<PadKind>("shown");
    QTest::addColumn<PadPanel>("part");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("seed");

    QTest::newRow("dualshock2") << "dualshock2"
                                << ""
                                << "" << PadKind::DualShock2 << PadPanel::Pressures << ""
                                << ""
                                << "121,90,255,255,128,128,128,128";
    QTest::newRow("digital") << "digital"
                             << "65,90,247,255,128,128,128,128"
                             << "" << PadKind::Digital << PadPanel::Pressures << ""
                             << ""
                             << "65,90,247,255,255,255,255,255";
    QTest::newRow("negcon") << "negcon"
                            << "35,90,247,223,128,128,128,128"
                            << "twist=200,i=30,ii=40,l=50" << PadKind::NeGcon << PadPanel::Steering
                            << "start a"
                            << "twist=200 i=30 ii=40 l=50"
                            << "35,90,247,223,200,30,40,50";
    QTest::newRow("jogcon") << "jogcon"
                            << "227,90,255,127,128,128,128,128"
                            << "dial=-5" << PadKind::Jogcon << PadPanel::Dial << "square"
                            << "dial=-5 turned-left=0 turned-right=0"
                            << "227,90,255,127,251,255,252,255";
    QTest::newRow("mouse") << "mouse"
                           << "18,90,255,247,128,128,128,128"
                           << "dx=3,dy=-2" << PadKind::Mouse << PadPanel::MouseTrail << "left"
                           << "dx=3 dy=-2"
                           << "18,90,255,244,3,254,255,255";
    QTest::newRow("dance-mat: left and right at once")
        << "dance-mat"
        << "65,90,95,191,128,128,128,128"
        << "" << PadKind::DanceMat << PadPanel::DanceArrows << "right left cross"
        << ""
        << "65,90,95,191,255,255,255,255";
    QTest::newRow("guitar: green, whammy")
        << "guitar"
        << "115,90,255,253,128,128,128,128"
        << "whammy=99" << PadKind::Guitar << PadPanel::GuitarFrets << "green guitar"
        << "whammy=99"
        << "115,90,127,253,255,255,255,99";
    QTest::newRow("analog-joystick")
        << "analog-joystick"
        << "83,90,254,255,10,20,30,40"
        << "" << PadKind::AnalogJoystick << PadPanel::ButtonsAndFields << "select"
        << "rx=10 ry=20 lx=30 ly=40"
        << "83,90,254,255,10,20,30,40";
    QTest::newRow("guncon") << "guncon"
                            << "99,90,255,223,128,128,128,128"
                            << "x=300,y=100" << PadKind::GunCon << PadPanel::LightGun << "trigger"
                            << "x=300 y=100"
                            << "99,90,255,223,44,1,100,0";
    QTest::newRow("konami-gun") << "konami-gun"
                                << "49,90,255,127,128,128,128,128"
                                << "" << PadKind::KonamiGun << PadPanel::LightGun << "trigger"
                                << ""
                                << "49,90,255,127,255,255,255,255";
    QTest::newRow("unknown") << "unknown"
                             << ""
                             << "" << PadKind::Unrecognised << PadPanel::RawAnswer << ""
                             << ""
                             << "150,90,255,255,255,255,255,255";
}

void TestKindWindows::eachKindThroughTheFirmware()
{
    QFETCH(QString, kind);
    QFETCH(QString, report);
    QFETCH(QString, fields);
    QFETCH(PadKind, shown);
    QFETCH(PadPanel, part);
    QFETCH(QString, held);
    QFETCH(QString, values);
    QFETCH(QString, seed);
    SimProcess sim;
    QVERIFY2(sim.start(QStringLiteral(PSXPAD_ADAPTER_SIM_EXE), simArguments(kind, report, fields)),
             sim.errors().constData());
    Windows w;
    CONNECT_OR_FAIL(w, sim.port());
    QTRY_VERIFY_WITH_TIMEOUT(w.form3->isVisible(), kFirmwareMs);
    QTRY_COMPARE_WITH_TIMEOUT(w.form3->shownKind(), shown, kFirmwareMs);
    QWidget* panel = w.form3->panel(part);
    QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), kFirmwareMs);
    if (auto* own = qobject_cast<KindPanel*>(panel)) {
        QTRY_COMPARE_WITH_TIMEOUT(own->shownHeld().join(u' '), held, kFirmwareMs);
        QCOMPARE(fieldsText(*own), values);
        QVERIFY(!w.form3->pressurePanel->isVisible());
    } else {
        for (PadPanel other : kEveryPadPanel)
            QVERIFY(!w.form3->kindPanel(other) || !w.form3->kindPanel(other)->isVisible());
    }
    if (shown == PadKind::Mouse) {
        // The same movement every poll: the trail's end is it times the answers summed.
        const auto* mouse = static_cast<MouseTrailPanel*>(panel);
        QTRY_VERIFY_WITH_TIMEOUT(mouse->trail().size() >= 3, kFirmwareMs);
        const QList<QPoint> trail = mouse->trail();
        QCOMPARE(trail.last(), QPoint(3, -2) * int(trail.size()));
    }
    if (shown == PadKind::DanceMat)
        QVERIFY(static_cast<DanceMatPanel*>(panel)->oppositeArrowsShown());
    if (shown == PadKind::Unrecognised) {
        const auto* raw = static_cast<RawAnswerPanel*>(panel);
        QTRY_COMPARE_WITH_TIMEOUT(raw->idText(), QStringLiteral("0x96"), kFirmwareMs);
        QCOMPARE(raw->reading().data.size(), 12);
    }
    // The monitor window shows the seed's 8 bytes of the answer, as with any adapter.
    QTRY_COMPARE_WITH_TIMEOUT(w.form2->Edit1->text(), seed, kFirmwareMs);
    QVERIFY(besideEachOther(w));
    // A pad alone in the socket: the tap poll has long been answered, and no slot to choose.
    QVERIFY(!w.form3->controllerPanel->slotsShown());
    QVERIFY(!w.form3->findChild<QComboBox*>(QStringLiteral("slotBox"))->isVisible());
}

// The pad in the socket swapped for a mouse: the board goes away with its pad and comes back
// under its name with the other. The window stays where it is, its size the same, and shows the
// mouse's panel; swapped back, the DualShock 2's.
void TestKindWindows::aPadSwappedMidRunChangesThePanels()
{
    SimProcess sim;
    QVERIFY(sim.start(QStringLiteral(PSXPAD_ADAPTER_SIM_EXE),
                      simArguments(QStringLiteral("dualshock2"), {}, {})));
    Windows w;
    ReportRecorder reports;
    CONNECT_OR_FAIL(w, sim.port());
    QTRY_VERIFY_WITH_TIMEOUT(w.form3->isVisible(), kFirmwareMs);
    QTRY_COMPARE_WITH_TIMEOUT(w.form3->shownKind(), PadKind::DualShock2, kFirmwareMs);
    const QRect place = w.form3->frameGeometry();
    const QString port = sim.port();
    const auto swapTo = [&](const QString& kind, const QString& fields) {
        sim.process().terminate();
        QVERIFY(sim.process().waitForFinished(SimProcess::waitMs));
        QVERIFY(sim.start(QStringLiteral(PSXPAD_ADAPTER_SIM_EXE), simArguments(kind, {}, fields)));
        QCOMPARE(sim.port(), port);
    };
    swapTo(QStringLiteral("mouse"), QStringLiteral("dx=1,dy=1"));
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE_WITH_TIMEOUT(w.form3->shownKind(), PadKind::Mouse, kFirmwareMs);
    QVERIFY(w.form3->kindPanel(PadPanel::MouseTrail)->isVisible());
    QVERIFY(!w.form3->pressurePanel->isVisible());
    QCOMPARE(w.form3->frameGeometry(), place);
    QVERIFY(besideEachOther(w));
    QTRY_COMPARE_WITH_TIMEOUT(w.form2->Edit1->text(), QStringLiteral("18,90,255,252,1,1,255,255"),
                              kFirmwareMs);

    swapTo(QStringLiteral("dualshock2"), {});
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE_WITH_TIMEOUT(w.form3->shownKind(), PadKind::DualShock2, kFirmwareMs);
    QTRY_VERIFY_WITH_TIMEOUT(w.form3->pressurePanel->isVisible(), kFirmwareMs);
    QVERIFY(!w.form3->kindPanel(PadPanel::MouseTrail)->isVisible());
    QCOMPARE(w.form3->frameGeometry(), place);
    // One report for each time the board went away.
    QCOMPARE(reports.texts.size(), 2);
}

// A multitap with a DualShock 2 in slot A, slot B empty, a neGcon in C and a mouse in D. The
// selector marks B empty; slot C chosen by the keyboard, the window shows the neGcon's panel
// while the monitor window goes on showing slot A's 8 bytes; slot A chosen again, its pad.
void TestKindWindows::theSlotSelectorShowsAMultitapsPads()
{
    SimProcess sim;
    QVERIFY2(sim.start(QStringLiteral(PSXPAD_ADAPTER_SIM_EXE),
                       {QStringLiteral("--name"), QStringLiteral("pad"), QStringLiteral("--slots"),
                        QStringLiteral("dualshock2,none,negcon,mouse")}),
             sim.errors().constData());
    Windows w;
    CONNECT_OR_FAIL(w, sim.port());
    QTRY_VERIFY_WITH_TIMEOUT(w.form3->isVisible(), kFirmwareMs);
    const ControllerPanel* controller = w.form3->controllerPanel;
    auto* box = w.form3->findChild<QComboBox*>(QStringLiteral("slotBox"));
    QTRY_VERIFY_WITH_TIMEOUT(controller->slotsShown(), kFirmwareMs);
    QVERIFY(box->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(int(controller->slotsHolding()), 0b1101, kFirmwareMs);
    const QStringList marked{QStringLiteral("A"), QStringLiteral("B (üres)"), QStringLiteral("C"),
                             QStringLiteral("D")};
    for (int slot = 0; slot < box->count(); ++slot)
        QCOMPARE(box->itemText(slot), marked.at(slot));
    QTRY_COMPARE_WITH_TIMEOUT(w.form3->shownKind(), PadKind::DualShock2, kFirmwareMs);
    const QString slotA = QStringLiteral("121,90,255,255,128,128,128,128");
    QTRY_COMPARE_WITH_TIMEOUT(w.form2->Edit1->text(), slotA, kFirmwareMs);

    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(controller->chosenSlot(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(w.form3->shownKind(), PadKind::NeGcon, kFirmwareMs);
    QTRY_VERIFY_WITH_TIMEOUT(w.form3->kindPanel(PadPanel::Steering)->isVisible(), kFirmwareMs);
    QVERIFY(!w.form3->pressurePanel->isVisible());
    // Slot C's answer reached the window; were it the slot polled, the monitor window would
    // show its bytes from the same answer.
    QCOMPARE(w.form2->Edit1->text(), slotA);
    // The mode and the motors would go to slot A's pad: greyed out, saying so.
    const QString onlySlotA =
        QStringLiteral("A mód és a motorok csak az A aljzat kontrollerén állíthatók.");
    auto* mode = w.form3->findChild<QComboBox*>(QStringLiteral("modeBox"));
    QVERIFY(!mode->isEnabled());
    QCOMPARE(mode->toolTip(), onlySlotA);
    QVERIFY(!w.form3->motorPanel->isEnabled());
    QCOMPARE(w.form3->motorPanel->toolTip(), onlySlotA);

    QTest::keyClick(box, Qt::Key_Up);
    QTest::keyClick(box, Qt::Key_Up);
    QCOMPARE(controller->chosenSlot(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(w.form3->shownKind(), PadKind::DualShock2, kFirmwareMs);
    QTRY_VERIFY_WITH_TIMEOUT(w.form3->pressurePanel->isVisible(), kFirmwareMs);
    QCOMPARE(w.form2->Edit1->text(), slotA);
    QVERIFY(w.form3->motorPanel->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(mode->isEnabled(), kFirmwareMs);
    QVERIFY(mode->toolTip() != onlySlotA);
}

QTEST_MAIN(TestKindWindows)
#include "tst_kind_windows.moc"
