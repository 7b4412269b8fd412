// SPDX-License-Identifier: MIT
#include "Unit3.h"
#include "adapter_answers.h"
#include "adapter_frames.h"
#include "capture_button.h"
#include "kind_panel.h"
#include "paint_counter.h"
#include "pressure_bar.h"
#include "stick_plot.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <numbers>

namespace
{

using Pressures = QList<int>; // Right, Left, Up, Down, Triangle, Circle, Cross, Square, L1..R2

// The window's inputs made as the line gives them: the frames' payloads through the decoders.
PadInfo padInfo(int id, int type, int led, int mode, int pressure)
{
    const auto info = decodePadInfo(
        {std::uint8_t(AdapterCommand::PadInfo), byteList({id, type, led, mode, pressure})});
    Q_ASSERT(info);
    return *info;
}

PadInfo dualShock2(bool pressure)
{
    return padInfo(pressure ? 0x79 : 0x73, 0x03, 0x01, 2, pressure ? 1 : 0);
}

FullPoll fullPoll(int busResult, const QByteArray& padBytes)
{
    const auto poll = decodeFullPoll(
        {std::uint8_t(AdapterCommand::FullPoll), QByteArray(1, char(busResult)) + padBytes});
    Q_ASSERT(poll);
    return *poll;
}

FullPoll pressurePoll(const Pressures& pressures)
{
    QByteArray bytes;
    for (int p : pressures)
        bytes.append(char(p));
    return fullPoll(0, pressurePadBytes(bytes));
}

// A DualShock 2 in pressure mode with one button pressed this hard and the sticks where given.
FullPoll stickPoll(int lx, int ly, int rx = 0x80, int ry = 0x80)
{
    QByteArray bytes = pressurePadBytes({});
    bytes[4] = char(rx);
    bytes[5] = char(ry);
    bytes[6] = char(lx);
    bytes[7] = char(ly);
    return fullPoll(0, bytes);
}

Pressures pressing(PressureButton button, int value)
{
    Pressures p(kPressureCount, 0);
    p[int(button)] = value;
    return p;
}

MotorState motorsOf(const QSignalSpy& spy, qsizetype at)
{
    return spy.at(at).at(0).value<MotorState>();
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class TestPadWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void controls_data();
    void controls();
    void everyTextIsInTheReadmesGlossary();
    void aDecodedAnswerFillsEveryBarNumberAndBand_data();
    void aDecodedAnswerFillsEveryBarNumberAndBand();
    void rangesFollowThePresses_data();
    void rangesFollowThePresses();
    void oneResetClearsEveryRange();
    void greyedOutWithTheReason_data();
    void greyedOutWithTheReason();
    void greyedBarsKeepTheirValues();
    void settingsShowThePadsAnswerNotTheRequest_data();
    void settingsShowThePadsAnswerNotTheRequest();
    void modeShowsThePadsAnswer_data();
    void modeShowsThePadsAnswer();
    void motorsShowWhatTheAdapterDid_data();
    void motorsShowWhatTheAdapterDid();
    void eachMotorControlSendsItsRequest_data();
    void eachMotorControlSendsItsRequest();
    void theAdaptersMotorsAnswerSetsTheControlsWithoutAsking();
    void aDraggedSliderStaysUnderTheMouse();
    void closingStopsTheMotors();
    void motorsAreOffOnANewConnection_data();
    void motorsAreOffOnANewConnection();
    void rangesStartAgainOnlyOnANewConnection_data();
    void rangesStartAgainOnlyOnANewConnection();
    void countersAndTheirReset();
    void theCaptureButtonSitsOnTheBusPanel();
    void aStickShortOfItsGateShowsADent();
    void theSameAnswerAgainDrawsNothing();
    void oneChangedPressureDrawsOneBar();

private:
    // A DualShock 2 with pressure on, as after its first pad info.
    void showPressurePad()
    {
        m_form->showPadInfo(dualShock2(true));
        m_form->showFullPoll(pressurePoll(Pressures(kPressureCount, 0)));
    }

    TForm3* m_form = nullptr;
};

void TestPadWindow::init()
{
    m_form = new TForm3;
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
}

void TestPadWindow::cleanup()
{
    delete m_form;
}

// The names, kinds and texts that the README's glossary explains and the end-to-end tests use.
void TestPadWindow::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    auto row = [](const char* name, const char* kind, const char* text) {
        QTest::newRow(name) << name << kind << QString::fromUtf8(text);
    };
    row("controllerPanel", "ControllerPanel", "Kontroller");
    row("kindBox", "QLineEdit", "nincs");
    row("modeBox", "QComboBox", "analóg");
    row("analogLockBox", "QCheckBox", "Analog gomb zárva");
    row("pressureMeasuringBox", "QCheckBox", "Nyomásmérés");
    row("pressurePanel", "PressurePanel", "Nyomás");
    row("pressureReasonLabel", "QLabel", "Nincs kontroller.");
    row("pressureResetButton", "QPushButton", "Nullázás");
    row("motorPanel", "MotorPanel", "Motorok");
    row("smallMotorBox", "QCheckBox", "Kis motor");
    row("largeMotorSlider", "QSlider", "");
    row("largeMotorValue", "QLabel", "0");
    row("motorStopButton", "QPushButton", "Stop");
    row("stickPanel", "StickPanel", "Karok");
    row("leftStickPlot", "StickPlot", "");
    row("rightStickPlot", "StickPlot", "");
    row("stickResetButton", "QPushButton", "Nullázás");
    row("busPanel", "BusPanel", "Busz");
    row("counterResetButton", "QPushButton", "Nullázás");
    // The kinds' own panels, made by the window in the place of Nyomás and Motorok.
    row("steeringPanel", "SteeringPanel", "Kormány");
    row("dialPanel", "DialPanel", "Tárcsa");
    row("mouseTrailPanel", "MouseTrailPanel", "Egér");
    row("mouseTrailClearButton", "QPushButton", "Törlés");
    row("danceMatPanel", "DanceMatPanel", "Táncszőnyeg");
    row("guitarPanel", "GuitarPanel", "Gitár");
    row("fieldsPanel", "FieldsPanel", "Gombok és mezők");
    row("lightGunPanel", "FieldsPanel", "Fénypisztoly");
    row("rawAnswerPanel", "RawAnswerPanel", "Nyers válasz");
    const char* buttons[] = {"Right", "Left",   "Up", "Down", "Triangle", "Circle",
                             "Cross", "Square", "L1", "R1",   "L2",       "R2"};
    for (const char* button : buttons) {
        // rightPressureBar, l1PressureLabel: the button's name, its first letter small.
        const QString part = QString::fromLatin1(button).left(1).toLower() +
                             QString::fromLatin1(button).mid(1) + QStringLiteral("Pressure");
        QTest::newRow(qPrintable(part + QStringLiteral("Bar")))
            << part + QStringLiteral("Bar") << "PressureBar"
            << "";
        QTest::newRow(qPrintable(part + QStringLiteral("Label")))
            << part + QStringLiteral("Label") << "QLabel" << button;
    }
}

void TestPadWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QWidget* w = m_form->findChild<QWidget*>(name);
    QVERIFY2(w, qPrintable(name));
    QCOMPARE(QString::fromLatin1(w->metaObject()->className()), kind);
    QString shown;
    if (auto* g = qobject_cast<QGroupBox*>(w))
        shown = g->title();
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        shown = b->text();
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        shown = e->text();
    else if (auto* l = qobject_cast<QLabel*>(w))
        shown = l->text();
    else if (auto* c = qobject_cast<QComboBox*>(w))
        shown = c->currentText();
    QCOMPARE(shown, text);
    // Every control fits inside the window.
    QVERIFY(m_form->rect().contains(QRect(w->mapTo(m_form, QPoint(0, 0)), w->size())));
}

void TestPadWindow::everyTextIsInTheReadmesGlossary()
{
    QFile file(QStringLiteral(PSXPAD_README));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString readme = QString::fromUtf8(file.readAll());
    const qsizetype start = readme.indexOf(QStringLiteral("### The pad window"));
    QVERIFY(start >= 0);
    const QString part = readme.mid(start, readme.indexOf(QStringLiteral("\n## "), start) - start);

    QStringList texts{m_form->windowTitle()};
    for (QGroupBox* g : m_form->findChildren<QGroupBox*>())
        texts << g->title();
    for (QAbstractButton* b : m_form->findChildren<QAbstractButton*>())
        texts << b->text();
    for (QLabel* l : m_form->findChildren<QLabel*>())
        texts << l->text();
    for (int i = 0; i < m_form->modeBox->count(); ++i)
        texts << m_form->modeBox->itemText(i);
    for (const PadKindRow& row : padKinds())
        texts << TForm3::kindText(row.kind);
    // What the kinds' own panels paint.
    for (const KindPanel* panel : m_form->findChildren<KindPanel*>())
        texts << panel->texts();
    // The texts that come and go: each reason, and the adapter's box.
    m_form->showSignature({kAdapterProtocolVersion, 0x3f, 0x0e, BusClock::Khz125});
    texts << m_form->adapterBox->text();
    for (const QByteArray& info :
         {byteList({0x73, 0x01, 0x01, 2, 1}), byteList({0x73, 0x03, 0x01, 2, 0}),
          byteList({0x79, 0x03, 0x01, 2, 1})}) {
        m_form->showPadInfo(padInfo(info[0] & 0xff, info[1], info[2], info[3], info[4]));
        m_form->showFullPoll(fullPoll(0, byteList({0x41, 0x5a, 0xff, 0xff})));
        texts << m_form->pressureReason() << m_form->stickReason();
    }
    // Damage, the reasons a setting is greyed out, and what the motors' note says.
    m_form->showPadInfo(padInfo(0x79, 0x03, 0x01, 2, 1));
    m_form->showFullPoll(fullPoll(kBusBad5A, byteList({0x79, 0x00})));
    texts << m_form->pressureReason();
    m_form->showFullPoll(fullPoll(kBusNoAck, QByteArray(1, '\x79') + QByteArray(19, '\xff')));
    texts << m_form->pressureReason();
    m_form->showFullPoll(fullPoll(0, byteList({0x79, 0x5a, 0xff, 0xff})));
    texts << m_form->pressureReason();
    for (const QByteArray& info :
         {byteList({0x73, 0x01, 0x01, 2, 1}), byteList({0x41, 0xff, 0xff, 2, 1})}) {
        m_form->showPadInfo(
            padInfo(info[0] & 0xff, info[1] & 0xff, info[2] & 0xff, info[3], info[4]));
        texts << m_form->modeBox->toolTip() << m_form->pressureMeasuringBox->toolTip();
    }
    m_form->smallMotorBox->click();
    m_form->largeMotorSlider->setValue(255);
    m_form->showMotorsStopped();
    texts << m_form->motorNote() << m_form->motorNoteLabel->toolTip();
    m_form->showMotorsResent();
    texts << m_form->motorNote();
    const QStringList numbers{"0",         "0 – 255",   "Right",     "Left",  "Up",
                              "Down",      "Triangle",  "Circle",    "Cross", "Square",
                              "L1",        "R1",        "L2",        "R2",    "L Joy L-R",
                              "L Joy U-D", "R Joy L-R", "R Joy U-D", "min",   "max"};
    for (const QString& text : texts) {
        if (text.isEmpty() || numbers.contains(text))
            continue;
        QVERIFY2(part.contains(text), qPrintable(text));
    }
}

void TestPadWindow::aDecodedAnswerFillsEveryBarNumberAndBand_data()
{
    QTest::addColumn<Pressures>("pressures");
    QTest::newRow("all released") << Pressures(kPressureCount, 0);
    QTest::newRow("all hard") << Pressures(kPressureCount, 0xff);
    QTest::newRow("each its own, the bands' edges among them")
        << Pressures{0x01, 0x2f, 0x30, 0xfe, 0xff, 0x00, 0x80, 0x10, 0x40, 0xc8, 0x02, 0xfd};
}

void TestPadWindow::aDecodedAnswerFillsEveryBarNumberAndBand()
{
    QFETCH(Pressures, pressures);
    showPressurePad();
    m_form->showFullPoll(pressurePoll(pressures));
    for (int i = 0; i < kPressureCount; ++i) {
        const PressureBar* bar = m_form->pressureBar(PressureButton(i));
        QCOMPARE(bar->value(), pressures[i]);
        QCOMPARE(bar->valueText(), QString::number(pressures[i]));
        QCOMPARE(bar->band(), pressureBand(std::uint8_t(pressures[i])));
        QVERIFY(bar->isEnabled());
    }
    QCOMPARE(m_form->pressureReason(), QString());
}

void TestPadWindow::rangesFollowThePresses_data()
{
    QTest::addColumn<Pressures>("cross");   // Cross's pressure in one answer after another
    QTest::addColumn<QStringList>("range"); // lightest, hardest
    QTest::addColumn<int>("bands");
    const int soft = bandBit(PressureBand::Soft);
    const int medium = bandBit(PressureBand::Medium);
    const int hard = bandBit(PressureBand::Hard);
    QTest::newRow("never pressed") << Pressures{0, 0, 0} << QStringList{"–", "–"} << 0;
    QTest::newRow("a healthy press: soft, medium, hard, released")
        << Pressures{0x08, 0x60, 0xff, 0} << QStringList{"8", "255"} << (soft | medium | hard);
    QTest::newRow("a worn contact that never leaves soft")
        << Pressures{0x05, 0x2f, 0x12, 0} << QStringList{"5", "47"} << soft;
    QTest::newRow("a contact that jumps from soft to hard")
        << Pressures{0x20, 0xff, 0, 0x1a, 0xff} << QStringList{"26", "255"} << (soft | hard);
    QTest::newRow("hard only") << Pressures{0xff, 0, 0xff} << QStringList{"255", "255"} << hard;
}

void TestPadWindow::rangesFollowThePresses()
{
    QFETCH(Pressures, cross);
    QFETCH(QStringList, range);
    QFETCH(int, bands);
    showPressurePad();
    for (int value : cross)
        m_form->showFullPoll(pressurePoll(pressing(PressureButton::Cross, value)));
    const PressureBar* bar = m_form->pressureBar(PressureButton::Cross);
    QCOMPARE((QStringList{bar->lowestText(), bar->highestText()}), range);
    QCOMPARE(int(bar->bandsSeen()), bands);
    // The other buttons were never pressed.
    const PressureBar* square = m_form->pressureBar(PressureButton::Square);
    QCOMPARE((QStringList{square->lowestText(), square->highestText()}), (QStringList{"–", "–"}));
}

void TestPadWindow::oneResetClearsEveryRange()
{
    showPressurePad();
    m_form->showFullPoll(pressurePoll(Pressures(kPressureCount, 0x90)));
    m_form->showFullPoll(pressurePoll(Pressures(kPressureCount, 0x20)));
    m_form->pressureResetButton->click();
    for (int i = 0; i < kPressureCount; ++i) {
        const PressureBar* bar = m_form->pressureBar(PressureButton(i));
        QCOMPARE(bar->lowest(), PressureBar::kNone);
        QCOMPARE(bar->highest(), PressureBar::kNone);
        QCOMPARE(int(bar->bandsSeen()), 0);
        // The value now is no range: it stays.
        QCOMPARE(bar->value(), 0x20);
    }
    // The ranges start again from the next answer.
    m_form->showFullPoll(pressurePoll(pressing(PressureButton::L2, 0x70)));
    const PressureBar* l2 = m_form->pressureBar(PressureButton::L2);
    QCOMPARE((QStringList{l2->lowestText(), l2->highestText()}), (QStringList{"112", "112"}));
    QCOMPARE(m_form->pressureBar(PressureButton::R2)->lowest(), PressureBar::kNone);
}

void TestPadWindow::greyedOutWithTheReason_data()
{
    QTest::addColumn<bool>("noPad"); // showNoPad instead of a pad info
    QTest::addColumn<QByteArray>("info");
    QTest::addColumn<int>("busResult");
    QTest::addColumn<QByteArray>("padBytes");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("stickReason");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("settable"); // the mode can be asked for
    QTest::addColumn<bool>("measures"); // pressure can be asked for
    const QString noPad = QStringLiteral("Nincs kontroller.");
    const QString off = QStringLiteral("A nyomásmérés ki van kapcsolva.");
    const QString without = QStringLiteral("Ez a kontroller nem méri a nyomást.");
    const QString digital = QStringLiteral("Digitális mód: nincsenek karértékek.");
    const QByteArray analog = byteList({0x73, 0x5a, 0xff, 0xff, 0x80, 0x80, 0x80, 0x80});
    QTest::newRow("before the first answer")
        << true << QByteArray() << 0 << QByteArray() << noPad << noPad << "nincs" << false << false;
    QTest::newRow("DualShock 2, pressure off")
        << false << byteList({0x73, 0x03, 0x01, 2, 0}) << 0 << analog << off << ""
        << "DualShock 2" << true << true;
    QTest::newRow("DualShock 2 in digital mode, pressure off")
        << false << byteList({0x41, 0x03, 0x00, 0, 0}) << 0 << byteList({0x41, 0x5a, 0xff, 0xff})
        << off << digital << "DualShock 2" << true << true;
    QTest::newRow("DualShock: no pressure to measure")
        << false << byteList({0x73, 0x01, 0x01, 2, 1}) << 0 << analog << without << ""
        << "DualShock" << true << false;
    QTest::newRow("digital pad: no pressure, no sticks, no mode")
        << false << byteList({0x41, 0xff, 0xff, 2, 1}) << 0 << byteList({0x41, 0x5a, 0xff, 0xff})
        << without << digital << "digitális" << false << false;
    QTest::newRow("analog pad without a status command: nothing to set")
        << false << byteList({0x73, 0xff, 0xff, 2, 1}) << 0 << analog << without << ""
        << "DualShock" << false << false;
    // Its LED byte says digital; its ID says analog, and the ID is what the mode is.
    QTest::newRow("an analog pad of an unrecognised type: its type byte shown")
        << false << byteList({0x73, 0x00, 0x00, 2, 0}) << 0 << analog << without << ""
        << "ismeretlen, 0x00" << true << false;
    QTest::newRow("pressure on, but the pad went back to analog (its Analog button)")
        << false << byteList({0x79, 0x03, 0x01, 1, 1}) << 0 << analog
        << QStringLiteral("A kontroller most nem küld nyomást.") << ""
        << "DualShock 2" << true << true;
    QTest::newRow("pressure on, the pad unplugged")
        << false << byteList({0x79, 0x03, 0x01, 2, 1}) << int(kBusNoPad) << byteList({0xff, 0xff})
        << noPad << noPad << "nincs" << false << false;
    QTest::newRow("the adapter says: no pad")
        << false << byteList({0xff, 0xff, 0xff, 2, 1}) << int(kBusNoPad) << byteList({0xff, 0xff})
        << noPad << noPad << "nincs" << false << false;
    QTest::newRow("a wrong 0x5A is shown as damaged, with its counter")
        << false << byteList({0x79, 0x03, 0x01, 2, 1}) << int(kBusBad5A) << byteList({0x79, 0x12})
        << QStringLiteral("Sérült válasz: Hibás 0x5A.")
        << QStringLiteral("Sérült válasz: Hibás 0x5A.") << "DualShock 2" << true << true;
    QTest::newRow("a missed ACK (a short answer) is shown as damaged, with its counter")
        << false << byteList({0x79, 0x03, 0x01, 2, 1}) << int(kBusNoAck)
        << byteList({0x79, 0x5a, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff})
        << QStringLiteral("Sérült válasz: Nincs ACK.")
        << QStringLiteral("Sérült válasz: Nincs ACK.") << "DualShock 2" << true << true;
    QTest::newRow("an answer shorter than its ID announces is shown as damaged")
        << false << byteList({0x79, 0x03, 0x01, 2, 1}) << 0 << byteList({0x79, 0x5a, 0xff, 0xff})
        << QStringLiteral("Sérült válasz: rövid.") << QStringLiteral("Sérült válasz: rövid.")
        << "DualShock 2" << true << true;
    QTest::newRow("live") << false << byteList({0x79, 0x03, 0x01, 2, 1}) << 0
                          << pressurePadBytes({}) << ""
                          << ""
                          << "DualShock 2" << true << true;
}

void TestPadWindow::greyedOutWithTheReason()
{
    QFETCH(bool, noPad);
    QFETCH(QByteArray, info);
    QFETCH(int, busResult);
    QFETCH(QByteArray, padBytes);
    QFETCH(QString, reason);
    QFETCH(QString, stickReason);
    QFETCH(QString, kind);
    QFETCH(bool, settable);
    QFETCH(bool, measures);
    // Live first, so that every greying below is a change.
    showPressurePad();
    m_form->showFullPoll(pressurePoll(pressing(PressureButton::Circle, 0x44)));
    m_form->showFullPoll(stickPoll(0x80, 0x80));
    QCOMPARE(m_form->pressureReason(), QString());
    if (noPad) {
        m_form->showNoPad();
    } else {
        m_form->showPadInfo(
            padInfo(info[0] & 0xff, info[1] & 0xff, info[2] & 0xff, info[3], info[4]));
        m_form->showFullPoll(fullPoll(busResult, padBytes));
    }
    QCOMPARE(m_form->pressureReason(), reason);
    QCOMPARE(m_form->pressureReasonLabel->text(), reason);
    for (int i = 0; i < kPressureCount; ++i)
        QCOMPARE(m_form->pressureBar(PressureButton(i))->isEnabled(), reason.isEmpty());
    QCOMPARE(m_form->stickReason(), stickReason);
    QCOMPARE(m_form->leftStickPlot->isEnabled(), stickReason.isEmpty());
    QCOMPARE(m_form->rightStickPlot->isEnabled(), stickReason.isEmpty());
    QCOMPARE(m_form->kindBox->text(), kind);
    // A setting the pad cannot take is greyed out, the reason in its tip.
    QCOMPARE(m_form->modeBox->isEnabled(), settable);
    QCOMPARE(m_form->pressureMeasuringBox->isEnabled(), measures);
    if (!noPad && busResult != kBusNoPad) {
        QCOMPARE(m_form->modeBox->toolTip().isEmpty(), settable);
        QCOMPARE(m_form->pressureMeasuringBox->toolTip().isEmpty(), measures);
    }
    // A pad that takes settings but measures no pressure: the reason is the pressures' own.
    if (settable && !measures)
        QCOMPARE(m_form->pressureMeasuringBox->toolTip(),
                 QStringLiteral("Ez a kontroller nem méri a nyomást."));
    // Nothing the pad did not say is ticked.
    if (!measures)
        QVERIFY(!m_form->pressureMeasuringBox->isChecked());
    // A damaged answer leaves the last trusted values where they were.
    if (reason.startsWith(QLatin1String("Sérült"))) {
        QCOMPARE(m_form->pressureBar(PressureButton::Circle)->value(), 0);
        QCOMPARE(m_form->pressureBar(PressureButton::Circle)->highest(), 0x44);
        QCOMPARE(m_form->leftStickPlot->position(), QPoint(0x80, 0x80));
        // The next clean answer is live again.
        m_form->showFullPoll(pressurePoll(pressing(PressureButton::Circle, 0x21)));
        QCOMPARE(m_form->pressureReason(), QString());
        QCOMPARE(m_form->stickReason(), QString());
        QCOMPARE(m_form->pressureBar(PressureButton::Circle)->value(), 0x21);
    }
}

void TestPadWindow::greyedBarsKeepTheirValues()
{
    showPressurePad();
    m_form->showFullPoll(pressurePoll(pressing(PressureButton::Triangle, 0x99)));
    m_form->showPadInfo(dualShock2(false));
    QVERIFY(!m_form->pressureBar(PressureButton::Triangle)->isEnabled());
    QCOMPARE(m_form->pressureBar(PressureButton::Triangle)->value(), 0x99);
    // Pressure on again: live from the next answer.
    m_form->showPadInfo(dualShock2(true));
    m_form->showFullPoll(pressurePoll(pressing(PressureButton::Triangle, 0x42)));
    QVERIFY(m_form->pressureBar(PressureButton::Triangle)->isEnabled());
    QCOMPARE(m_form->pressureBar(PressureButton::Triangle)->value(), 0x42);
}

void TestPadWindow::settingsShowThePadsAnswerNotTheRequest_data()
{
    QTest::addColumn<QByteArray>("before"); // the pad info shown first
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("pressure");
    // Analog, locked, pressure off: what the adapter starts with.
    const QByteArray locked = byteList({0x73, 0x03, 0x01, 2, 0});
    QTest::newRow("pressure on") << locked << "pressureMeasuringBox" << int(PadMode::AnalogLocked)
                                 << true;
    QTest::newRow("unlock") << locked << "analogLockBox" << int(PadMode::Analog) << false;
    QTest::newRow("digital") << locked << "modeBox" << int(PadMode::Digital) << false;
    QTest::newRow("pressure off, analog unlocked")
        << byteList({0x79, 0x03, 0x01, 1, 1}) << "pressureMeasuringBox" << int(PadMode::Analog)
        << false;
    QTest::newRow("lock, pressure on") << byteList({0x79, 0x03, 0x01, 1, 1}) << "analogLockBox"
                                       << int(PadMode::AnalogLocked) << true;
    // In digital mode the lock shows unticked, and analog is asked for as it shows.
    QTest::newRow("digital to analog, pressure kept")
        << byteList({0x41, 0x03, 0x00, 0, 1}) << "modeBox" << int(PadMode::Analog) << true;
}

void TestPadWindow::settingsShowThePadsAnswerNotTheRequest()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, control);
    QFETCH(int, mode);
    QFETCH(bool, pressure);
    const PadInfo shown = padInfo(before[0] & 0xff, before[1], before[2], before[3], before[4]);
    m_form->showPadInfo(shown);
    const auto controls = [this] {
        return QVariantList{m_form->modeBox->currentIndex(), m_form->analogLockBox->isChecked(),
                            m_form->analogLockBox->isEnabled(),
                            m_form->pressureMeasuringBox->isChecked()};
    };
    const QVariantList beforeRequest = controls();
    QSignalSpy spy(m_form, &TForm3::modeRequested);

    if (control == QLatin1String("modeBox")) {
        // Picked from the list as a user does: the other entry.
        m_form->modeBox->setFocus();
        QTest::keyClick(m_form->modeBox,
                        m_form->modeBox->currentIndex() ? Qt::Key_Up : Qt::Key_Down);
    } else {
        QTest::mouseClick(m_form->findChild<QCheckBox*>(control), Qt::LeftButton);
    }
    QCOMPARE(spy.count(), 1);
    QCOMPARE(int(spy.at(0).at(0).value<PadMode>()), mode);
    QCOMPARE(spy.at(0).at(1).toBool(), pressure);
    QCOMPARE(controls(), beforeRequest);

    // The pad's answer is what they show: its ID after the change, as the adapter reports it.
    PadInfo answer = shown;
    answer.mode = PadMode(mode);
    answer.pressure = pressure;
    answer.id = mode == int(PadMode::Digital) ? 0x41 : pressure ? 0x79 : 0x73;
    m_form->showPadInfo(answer);
    QCOMPARE(m_form->modeBox->currentIndex(), mode == int(PadMode::Digital) ? 0 : 1);
    QCOMPARE(m_form->analogLockBox->isChecked(), mode == int(PadMode::AnalogLocked));
    QCOMPARE(m_form->analogLockBox->isEnabled(), mode != int(PadMode::Digital));
    QCOMPARE(m_form->pressureMeasuringBox->isChecked(), pressure);
    QCOMPARE(spy.count(), 1);
}

// Each row: the pad info, then a full poll whose ID may say otherwise (the pad's own Analog
// button, a reset); the controls show what the poll says, at once.
void TestPadWindow::modeShowsThePadsAnswer_data()
{
    QTest::addColumn<QByteArray>("info");
    QTest::addColumn<int>("pollId");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("lockEnabled");
    QTest::addColumn<bool>("pressure");
    QTest::newRow("a digital pad, whatever the adapter applies")
        << byteList({0x41, 0xff, 0xff, 2, 1}) << 0x41 << "digitális" << false << false << false;
    QTest::newRow("a DualShock 2's Analog button: digital at once")
        << byteList({0x73, 0x03, 0x01, 1, 0}) << 0x41 << "digitális" << false << false << false;
    QTest::newRow("its pad info after the Analog button: pressure set, but digital")
        << byteList({0x41, 0x03, 0x00, 1, 1}) << 0x41 << "digitális" << false << false << false;
    QTest::newRow("back to analog by its button: no pressure any more")
        << byteList({0x79, 0x03, 0x01, 1, 1}) << 0x73 << "analóg" << false << true << false;
    QTest::newRow("a DualShock 2 locked, with pressure")
        << byteList({0x79, 0x03, 0x01, 2, 1}) << 0x79 << "analóg" << true << true << true;
    QTest::newRow("a DualShock locked: pressure it cannot measure stays unticked")
        << byteList({0x73, 0x01, 0x01, 2, 1}) << 0x73 << "analóg" << true << true << false;
    QTest::newRow("a pad reset to digital while locked")
        << byteList({0x79, 0x03, 0x01, 2, 1}) << 0x41 << "digitális" << false << false << false;
}

void TestPadWindow::modeShowsThePadsAnswer()
{
    QFETCH(QByteArray, info);
    QFETCH(int, pollId);
    QFETCH(QString, mode);
    QFETCH(bool, locked);
    QFETCH(bool, lockEnabled);
    QFETCH(bool, pressure);
    m_form->showPadInfo(padInfo(info[0] & 0xff, info[1] & 0xff, info[2] & 0xff, info[3], info[4]));
    const QByteArray padBytes = pollId == 0x79 ? pressurePadBytes({})
                                : pollId == 0x73
                                    ? byteList({0x73, 0x5a, 0xff, 0xff, 0x80, 0x80, 0x80, 0x80})
                                    : byteList({0x41, 0x5a, 0xff, 0xff});
    QSignalSpy spy(m_form, &TForm3::modeRequested);
    m_form->showFullPoll(fullPoll(0, padBytes));
    QCOMPARE(m_form->modeBox->currentText(), mode);
    QCOMPARE(m_form->analogLockBox->isChecked(), locked);
    QCOMPARE(m_form->analogLockBox->isEnabled(), lockEnabled);
    QCOMPARE(m_form->pressureMeasuringBox->isChecked(), pressure);
    // Showing is not asking.
    QCOMPARE(spy.count(), 0);
}

// Each row: what the adapter does to motors the controls asked to run.
void TestPadWindow::motorsShowWhatTheAdapterDid_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("running"); // as the controls show them afterwards
    QTest::addColumn<QString>("note");
    const QString stopped = QStringLiteral("Leálltak: nincs kontroller.");
    const QString resent = QStringLiteral("Újraindítva: az adapter leállította őket.");
    QTest::newRow("it answers as asked") << "answer" << true << "";
    QTest::newRow("the pad dropped out") << "no pad" << false << stopped;
    QTest::newRow("the pad back, the motors written again") << "no pad, resent" << true << resent;
    // The session found the writes further apart than the watchdog: stopped and resent at once.
    QTest::newRow("after the watchdog, written again") << "resent" << true << resent;
    QTest::newRow("a damaged exchange stops nothing") << "damaged" << true << "";
}

void TestPadWindow::motorsShowWhatTheAdapterDid()
{
    QFETCH(QString, event);
    QFETCH(bool, running);
    QFETCH(QString, note);
    showPressurePad();
    QSignalSpy spy(m_form, &TForm3::motorsRequested);
    QTest::mouseClick(m_form->smallMotorBox, Qt::LeftButton);
    QTest::keyClick(m_form->largeMotorSlider, Qt::Key_End);
    QCOMPARE(spy.count(), 2);
    const MotorState asked{true, 255};
    QCOMPARE(motorsOf(spy, 1), asked);
    m_form->showMotors(asked);
    QCOMPARE(m_form->motorNote(), QString());

    if (event.startsWith(QLatin1String("no pad"))) {
        m_form->showFullPoll(fullPoll(kBusNoPad, byteList({0xff, 0xff})));
        // The stop is seen at once, whatever follows.
        QVERIFY(!m_form->smallMotorBox->isChecked());
        QCOMPARE(m_form->largeMotorSlider->value(), 0);
    }
    if (event.endsWith(QLatin1String("resent"))) {
        m_form->showFullPoll(pressurePoll(Pressures(kPressureCount, 0)));
        m_form->showMotorsResent();
        m_form->showMotors(asked);
    } else if (event == QLatin1String("damaged")) {
        m_form->showFullPoll(fullPoll(kBusBad5A, byteList({0x79, 0x00})));
    } else if (event == QLatin1String("answer")) {
        m_form->showMotors(asked);
    }
    QCOMPARE(m_form->smallMotorBox->isChecked(), running);
    QCOMPARE(m_form->largeMotorSlider->value(), running ? 255 : 0);
    QCOMPARE(m_form->largeMotorValue->text(),
             running ? QStringLiteral("255") : QStringLiteral("0"));
    QCOMPARE(m_form->motorNote(), note);
    QCOMPARE(m_form->motorNoteLabel->toolTip(),
             note.isEmpty() ? QString() : QStringLiteral("Kérve: kis motor be, nagy motor 255."));
    // The window asks nothing by itself.
    QCOMPARE(spy.count(), 2);
    if (note.isEmpty())
        return;
    // The pad answers on; the note stays until the user asks again.
    m_form->showFullPoll(pressurePoll(Pressures(kPressureCount, 0)));
    QCOMPARE(m_form->motorNote(), note);
    QTest::mouseClick(m_form->smallMotorBox, Qt::LeftButton);
    QCOMPARE(motorsOf(spy, 2), (MotorState{!running, std::uint8_t(running ? 255 : 0)}));
    QCOMPARE(m_form->motorNote(), QString());
}

void TestPadWindow::eachMotorControlSendsItsRequest_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("small");
    QTest::addColumn<int>("large");
    // The adapter has reported small off, large 0x60.
    QTest::newRow("small motor on") << "small" << true << 0x60;
    QTest::newRow("large motor up a step") << "right" << false << 0x61;
    QTest::newRow("large motor to the end") << "end" << false << 255;
    QTest::newRow("large motor off with the slider") << "home" << false << 0;
    QTest::newRow("stop") << "stop" << false << 0;
}

void TestPadWindow::eachMotorControlSendsItsRequest()
{
    QFETCH(QString, action);
    QFETCH(bool, small);
    QFETCH(int, large);
    m_form->showMotors({false, 0x60});
    QSignalSpy spy(m_form, &TForm3::motorsRequested);
    if (action == QLatin1String("small"))
        QTest::mouseClick(m_form->smallMotorBox, Qt::LeftButton);
    else if (action == QLatin1String("stop"))
        QTest::mouseClick(m_form->motorStopButton, Qt::LeftButton);
    else
        QTest::keyClick(m_form->largeMotorSlider, action == QLatin1String("right") ? Qt::Key_Right
                                                  : action == QLatin1String("end") ? Qt::Key_End
                                                                                   : Qt::Key_Home);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(motorsOf(spy, 0), (MotorState{small, std::uint8_t(large)}));
    QCOMPARE(m_form->largeMotorValue->text(), QString::number(large));
}

void TestPadWindow::theAdaptersMotorsAnswerSetsTheControlsWithoutAsking()
{
    QSignalSpy spy(m_form, &TForm3::motorsRequested);
    m_form->showMotors({true, 0x90});
    QVERIFY(m_form->smallMotorBox->isChecked());
    QCOMPARE(m_form->largeMotorSlider->value(), 0x90);
    QCOMPARE(m_form->largeMotorValue->text(), QStringLiteral("144"));
    // The watchdog, or the pad going away, stopped them.
    m_form->showMotors({});
    QVERIFY(!m_form->smallMotorBox->isChecked());
    QCOMPARE(m_form->largeMotorSlider->value(), 0);
    QCOMPARE(spy.count(), 0);
}

void TestPadWindow::aDraggedSliderStaysUnderTheMouse()
{
    m_form->showMotors({false, 0x40});
    m_form->largeMotorSlider->setSliderDown(true);
    QSignalSpy spy(m_form, &TForm3::motorsRequested);
    m_form->largeMotorSlider->setValue(0x70);
    // An answer to an earlier step of the drag, and the watchdog's stop.
    m_form->showMotors({false, 0x50});
    m_form->showMotors({});
    QCOMPARE(m_form->largeMotorSlider->value(), 0x70);
    QCOMPARE(m_form->largeMotorValue->text(), QStringLiteral("112"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(motorsOf(spy, 0), (MotorState{false, 0x70}));
    m_form->largeMotorSlider->setSliderDown(false);
    m_form->showMotors({false, 0x70});
    QCOMPARE(m_form->largeMotorSlider->value(), 0x70);
}

void TestPadWindow::closingStopsTheMotors()
{
    m_form->showMotors({true, 200});
    QSignalSpy spy(m_form, &TForm3::motorsRequested);
    QVERIFY(m_form->close());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(motorsOf(spy, 0), MotorState{});
    QVERIFY(!m_form->smallMotorBox->isChecked());
    QCOMPARE(m_form->largeMotorSlider->value(), 0);
}

// Each row: how the window comes up again. A new connection starts with both motors off; a
// window hidden and shown again goes on showing what the adapter last said.
void TestPadWindow::motorsAreOffOnANewConnection_data()
{
    QTest::addColumn<bool>("newConnection");
    QTest::newRow("a new connection") << true;
    QTest::newRow("hidden and shown again") << false;
}

void TestPadWindow::motorsAreOffOnANewConnection()
{
    QFETCH(bool, newConnection);
    m_form->showMotors({true, 120});
    m_form->hide();
    if (newConnection)
        m_form->startConnection();
    m_form->show();
    QCOMPARE(m_form->smallMotorBox->isChecked(), !newConnection);
    QCOMPARE(m_form->largeMotorSlider->value(), newConnection ? 0 : 120);
    QCOMPARE(m_form->largeMotorValue->text(),
             newConnection ? QStringLiteral("0") : QStringLiteral("120"));
}

// Each row: how the window comes up again. Only a new connection starts the lightest and
// hardest presses and the sticks' figures again; closed and brought back, the window keeps
// what the repairer has gathered.
void TestPadWindow::rangesStartAgainOnlyOnANewConnection_data()
{
    QTest::addColumn<bool>("newConnection");
    QTest::addColumn<bool>("closed");
    QTest::newRow("a new connection") << true << false;
    QTest::newRow("hidden and shown again") << false << false;
    QTest::newRow("closed and shown again") << false << true;
}

void TestPadWindow::rangesStartAgainOnlyOnANewConnection()
{
    QFETCH(bool, newConnection);
    QFETCH(bool, closed);
    showPressurePad();
    m_form->showFullPoll(pressurePoll(pressing(PressureButton::Up, 0x33)));
    m_form->showFullPoll(stickPoll(0x10, 0xf0));
    const qint64 gathered = m_form->stickStats().answers();
    QVERIFY(gathered > 0);
    if (closed)
        QVERIFY(m_form->close());
    else
        m_form->hide();
    if (newConnection)
        m_form->startConnection();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QCOMPARE(m_form->pressureBar(PressureButton::Up)->highest(),
             newConnection ? PressureBar::kNone : 0x33);
    QCOMPARE(m_form->pressureRanges()[int(PressureButton::Up)].highest,
             newConnection ? PressureBar::kNone : 0x33);
    QCOMPARE(m_form->stickStats().answers(), newConnection ? 0 : gathered);
    QCOMPARE(m_form->leftStickPlot->outline().isEmpty(), newConnection);
    QCOMPARE(m_form->leftXCentreBox->text().isEmpty(), newConnection);
}

void TestPadWindow::countersAndTheirReset()
{
    m_form->showCounters({123456, 7, 3000000000u, 2, 1, 5});
    QLineEdit* const boxes[] = {m_form->exchangesBox, m_form->noAckBox,   m_form->allFFBox,
                                m_form->bad5ABox,     m_form->padGoneBox, m_form->padBackBox};
    const QStringList texts{"123456", "7", "3000000000", "2", "1", "5"};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(boxes[i]->text(), texts[i]);
    QSignalSpy spy(m_form, &TForm3::countersResetRequested);
    QTest::mouseClick(m_form->counterResetButton, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    // Until the adapter answers, the counts stay as it last sent them.
    QCOMPARE(m_form->exchangesBox->text(), QStringLiteral("123456"));
}

// "Rögzítés…" is the Busz panel's: its file comes out as the window's request, and it waits,
// greyed out, while a capture runs.
void TestPadWindow::theCaptureButtonSitsOnTheBusPanel()
{
    auto* capture = m_form->busPanel->findChild<CaptureButton*>(QStringLiteral("captureButton"));
    QVERIFY(capture);
    QCOMPARE(capture->text(), QStringLiteral("Rögzítés…"));
    QSignalSpy spy(m_form, &TForm3::captureRequested);
    emit capture->captureRequested(QStringLiteral("/tmp/bus.vcd"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("/tmp/bus.vcd"));
    m_form->showCapturing(true);
    QVERIFY(!capture->isEnabled());
    m_form->showCapturing(false);
    QVERIFY(capture->isEnabled());
}

void TestPadWindow::aStickShortOfItsGateShowsADent()
{
    showPressurePad();
    // At rest, shaking by 2 either way (back and forth, not climbing as a saw would) and by 1;
    // then the left stick round its gate, except that straight up (80 to 100 degrees) it gets
    // only half way.
    constexpr int kShake[] = {0, 2, -1, -2, 1};
    for (int i = 0; i < 40; ++i)
        m_form->showFullPoll(stickPoll(0x80 + kShake[i % 5], 0x80 + (i % 3) - 1));
    for (int degrees = 0; degrees < 360; degrees += 2) {
        const double a = degrees * std::numbers::pi / 180;
        const double r = degrees >= 80 && degrees <= 100 ? 0.5 : 1.0;
        m_form->showFullPoll(stickPoll(int(std::lround(128 + 127 * r * std::cos(a))),
                                       int(std::lround(128 - 127 * r * std::sin(a)))));
    }
    m_form->showFullPoll(stickPoll(0x80, 0x80));
    QCOMPARE(m_form->leftXCentreBox->text(), QStringLiteral("128"));  // L Joy L-R centre
    QCOMPARE(m_form->leftXNoiseBox->text(), QStringLiteral("2"));     // its noise at rest, ±2
    QCOMPARE(m_form->leftXLowestBox->text(), QStringLiteral("1"));    // lowest
    QCOMPARE(m_form->leftXHighestBox->text(), QStringLiteral("255")); // highest
    QCOMPARE(m_form->leftYNoiseBox->text(), QStringLiteral("1"));     // L Joy U-D noise, ±1
    QCOMPARE(m_form->rightXCentreBox->text(), QStringLiteral("128")); // the right stick never moved
    QCOMPARE(m_form->rightXLowestBox->text(), QStringLiteral("128"));

    const QList<QPointF> outline = m_form->leftStickPlot->outline();
    QCOMPARE(outline.size(), kGateSectorCount);
    const auto reach = [&](int sector) {
        return std::hypot(outline[sector].x() - 128, outline[sector].y() - 128) / 127;
    };
    QVERIFY2(reach(8) > 0.45 && reach(8) < 0.6, qPrintable(QString::number(reach(8))));
    QVERIFY2(reach(9) > 0.45 && reach(9) < 0.6, qPrintable(QString::number(reach(9))));
    for (int sector : {0, 7, 10, 18, 27, 35})
        QVERIFY2(reach(sector) > 0.95, qPrintable(QString::number(reach(sector))));
    // Up is the pad's lower Y: the dent is above the centre.
    QVERIFY(outline[9].y() < 128);
    QCOMPARE(m_form->leftStickPlot->position(), QPoint(0x80, 0x80));

    m_form->stickResetButton->click();
    QVERIFY(m_form->leftStickPlot->outline().isEmpty());
    QVERIFY(!m_form->leftStickPlot->hasPosition());
    QCOMPARE(m_form->leftXCentreBox->text(), QString());
}

void TestPadWindow::theSameAnswerAgainDrawsNothing()
{
    showPressurePad();
    m_form->showCounters({10, 0, 0, 0, 0, 0});
    m_form->showMotors({true, 100});
    const FullPoll poll = pressurePoll({1, 2, 3, 0x40, 0x50, 0x60, 0xff, 0, 0, 0, 0x2f, 0x30});
    m_form->showFullPoll(poll);
    settle();
    PaintCounter counter;
    m_form->showPadInfo(dualShock2(true));
    m_form->showFullPoll(poll);
    m_form->showCounters({10, 0, 0, 0, 0, 0});
    m_form->showMotors({true, 100});
    settle();
    QCOMPARE(counter.take(), QStringList());
}

void TestPadWindow::oneChangedPressureDrawsOneBar()
{
    showPressurePad();
    m_form->showFullPoll(pressurePoll(pressing(PressureButton::R1, 0x80)));
    m_form->showFullPoll(pressurePoll(pressing(PressureButton::R1, 0x20)));
    settle();
    PaintCounter counter;
    m_form->showFullPoll(pressurePoll(pressing(PressureButton::R1, 0x21)));
    settle();
    QCOMPARE(counter.take(), QStringList{"r1PressureBar"});
}

QTEST_MAIN(TestPadWindow)
#include "tst_pad_window.moc"
