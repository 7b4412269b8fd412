// SPDX-License-Identifier: MIT
#include "Unit3.h"
#include "adapter_answers.h"
#include "adapter_frames.h"
#include "dance_mat_panel.h"
#include "fields_panel.h"
#include "kind_panel.h"
#include "mouse_trail_panel.h"
#include "pad_panels.h"
#include "pad_window_layout.h"
#include "paint_counter.h"
#include "raw_answer_panel.h"

#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <set>

// The answers below are written by hand from the public descriptions of each device, not from
// the kinds table, so that a wrong row, a wrong choice of panel or a panel showing the wrong
// field shows.

Q_DECLARE_METATYPE(PadKind)
Q_DECLARE_METATYPE(PadPanel)

namespace
{

PadInfo padInfo(int id, int type)
{
    const auto info =
        decodePadInfo({std::uint8_t(AdapterCommand::PadInfo), byteList({id, type, 0xff, 2, 0})});
    Q_ASSERT(info);
    return *info;
}

FullPoll fullPoll(const QByteArray& padBytes, int busResult = 0)
{
    const auto poll = decodeFullPoll(
        {std::uint8_t(AdapterCommand::FullPoll), QByteArray(1, char(busResult)) + padBytes});
    Q_ASSERT(poll);
    return *poll;
}

QString fieldsText(const KindPanel& panel)
{
    QStringList fields;
    for (const FieldValue& field : panel.reading().fields)
        fields << QStringLiteral("%1=%2").arg(QLatin1String(field.key)).arg(field.value);
    return fields.join(u' ');
}

// The parts of the form itself, which every DualShock shows.
constexpr PadPanel kFormParts[] = {PadPanel::Controller, PadPanel::Pressures, PadPanel::Motors,
                                   PadPanel::Sticks, PadPanel::Bus};

QList<PadPanel> visibleParts(const TForm3& form)
{
    QList<PadPanel> parts;
    for (PadPanel part : kEveryPadPanel) {
        if (form.panel(part)->isVisibleTo(&form))
            parts << part;
    }
    return parts;
}

} // namespace

class TestKindPanels : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void eachKindShowsItsPanel_data();
    void eachKindShowsItsPanel();
    void everyKindWithAPanelOfItsOwnIsTestedHere();
    void theMouseTrailSumsTheMovement();
    void theTrailKeepsItsLatestPositions();
    void theMouseTrailStartsAgain_data();
    void theMouseTrailStartsAgain();
    void aMatShowsOppositeArrowsAsSuch_data();
    void aMatShowsOppositeArrowsAsSuch();
    void aGuitarIsOneWhileItHoldsItsLeftArrow_data();
    void aGuitarIsOneWhileItHoldsItsLeftArrow();
    void anUnknownIdShowsItsBytes_data();
    void anUnknownIdShowsItsBytes();
    void aSwappedPadChangesThePanelsOnTheNextAnswer();
    void anUnknownTypeKeepsThePanelsOfItsId();
    void theSameAnswerAgainDrawsNothing();
    void aDamagedAnswerLeavesThePanelAsItWas();
    void theWindowKeepsItsSizeAndPlacesForEveryKind();

private:
    // The pad's info as the adapter reports it (no type byte for a pad without the status
    // command), then its answer.
    void show(const QByteArray& padBytes, int type = 0xff)
    {
        m_form->showPadInfo(padInfo(std::uint8_t(padBytes[0]), type));
        m_form->showFullPoll(fullPoll(padBytes));
    }

    TForm3* m_form = nullptr;
};

void TestKindPanels::init()
{
    m_form = new TForm3;
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
}

void TestKindPanels::cleanup()
{
    delete m_form;
}

// Each row: one answer, the kind it is shown as, the panel that shows it, what that panel holds
// (the buttons held, by the device's names, and its fields), and a second answer of the same kind
// with other values, which must draw something else.
void TestKindPanels::eachKindShowsItsPanel_data()
{
    QTest::addColumn<QByteArray>("padBytes");
    QTest::addColumn<PadKind>("kind");
    QTest::addColumn<PadPanel>("part");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QByteArray>("other");

    QTest::newRow("negcon: Start and A, twisted, I, II and L apart")
        << byteList({0x23, 0x5a, 0xf7, 0xdf, 0x20, 0xc0, 0x10, 0xff}) << PadKind::NeGcon
        << PadPanel::Steering << "start a"
        << "twist=32 i=192 ii=16 l=255"
        << byteList({0x23, 0x5a, 0xff, 0xff, 0xe0, 0x00, 0x80, 0x00});
    QTest::newRow("jogcon: Square, the dial 3 back, turned left")
        << byteList({0xe3, 0x5a, 0xff, 0x7f, 0xfd, 0xff, 0x01, 0x00}) << PadKind::Jogcon
        << PadPanel::Dial << "square"
        << "dial=-3 turned-left=1 turned-right=0"
        << byteList({0xe3, 0x5a, 0xff, 0xff, 0x40, 0x00, 0x02, 0x00});
    QTest::newRow("mouse: the left button, 5 right and 3 up")
        << byteList({0x12, 0x5a, 0xff, 0xf4, 0x05, 0xfd}) << PadKind::Mouse << PadPanel::MouseTrail
        << "left"
        << "dx=5 dy=-3" << byteList({0x12, 0x5a, 0xff, 0xf8, 0x80, 0x7f});
    QTest::newRow("dance mat: left and right at once, and Cross")
        << byteList({0x41, 0x5a, 0x5f, 0xbf}) << PadKind::DanceMat << PadPanel::DanceArrows
        << "right left cross"
        << "" << byteList({0x41, 0x5a, 0xaf, 0xff});
    QTest::newRow("guitar: the left arrow held, green, strum down, whammy at 64")
        << byteList({0x73, 0x5a, 0x3f, 0xfd, 0x80, 0x80, 0x80, 0x40}) << PadKind::Guitar
        << PadPanel::GuitarFrets << "green strum-down guitar"
        << "whammy=64" << byteList({0x73, 0x5a, 0x6f, 0xfe, 0x80, 0x80, 0x80, 0xff});
    QTest::newRow("analog joystick: Select, the right stick in a corner")
        << byteList({0x53, 0x5a, 0xfe, 0xff, 0x00, 0xff, 0x80, 0x7f}) << PadKind::AnalogJoystick
        << PadPanel::ButtonsAndFields << "select"
        << "rx=0 ry=255 lx=128 ly=127"
        << byteList({0x53, 0x5a, 0xff, 0xfb, 0xff, 0x00, 0x10, 0xf0});
    QTest::newRow("GunCon: the trigger, aimed at 291, 64")
        << byteList({0x63, 0x5a, 0xff, 0xdf, 0x23, 0x01, 0x40, 0x00}) << PadKind::GunCon
        << PadPanel::LightGun << "trigger"
        << "x=291 y=64" << byteList({0x63, 0x5a, 0xf7, 0xff, 0x01, 0x00, 0x0a, 0x00});
    QTest::newRow("Konami gun: Start and the trigger, no position")
        << byteList({0x31, 0x5a, 0xf7, 0x7f}) << PadKind::KonamiGun << PadPanel::LightGun
        << "start trigger"
        << "" << byteList({0x31, 0x5a, 0xff, 0xbf});
    QTest::newRow("unknown ID 0x96: 12 bytes")
        << byteList({0x96, 0x5a, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) << PadKind::Unrecognised
        << PadPanel::RawAnswer << ""
        << "" << byteList({0x96, 0x5a, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1});
}

void TestKindPanels::eachKindShowsItsPanel()
{
    QFETCH(QByteArray, padBytes);
    QFETCH(PadKind, kind);
    QFETCH(PadPanel, part);
    QFETCH(QString, held);
    QFETCH(QString, fields);
    QFETCH(QByteArray, other);
    KindPanel* panel = m_form->kindPanel(part);
    QVERIFY(panel);
    PaintCounter paints({panel});
    show(padBytes);
    QCOMPARE(m_form->shownKind(), kind);
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->geometry().topLeft(), m_form->pressurePanel->geometry().topLeft());
    // The DualShock's own parts it cannot fill are not there; the controller and the bus are.
    QVERIFY(!m_form->pressurePanel->isVisible());
    QVERIFY(!m_form->motorPanel->isVisible());
    QVERIFY(m_form->controllerPanel->isVisible());
    QVERIFY(m_form->busPanel->isVisible());
    for (PadPanel another : kEveryPadPanel) {
        if (KindPanel* own = m_form->kindPanel(another); own && own != panel)
            QVERIFY2(!own->isVisible(), qPrintable(own->objectName()));
    }
    QCOMPARE(panel->shownHeld().join(u' '), held);
    QCOMPARE(fieldsText(*panel), fields);
    QTRY_VERIFY(paints.total() > 0);
    const QImage first = panel->grab().toImage();

    paints.take();
    m_form->showFullPoll(fullPoll(other));
    QCOMPARE(m_form->shownKind(), kind);
    QTRY_VERIFY(paints.total() > 0);
    QVERIFY2(panel->grab().toImage() != first, "another answer draws the same picture");
}

// A kind whose row names a panel of its own has a row above, so that no panel goes untested.
void TestKindPanels::everyKindWithAPanelOfItsOwnIsTestedHere()
{
    const std::set<PadKind> tested = {
        PadKind::NeGcon,         PadKind::Jogcon,    PadKind::Mouse,
        PadKind::DanceMat,       PadKind::Guitar,    PadKind::GunCon,
        PadKind::AnalogJoystick, PadKind::KonamiGun, PadKind::Unrecognised};
    std::set<PadPanel> ownParts;
    for (const PadKindRow& row : padKinds()) {
        bool own = false;
        for (PadPanel part : row.panels) {
            if (!std::ranges::count(kFormParts, part)) {
                own = true;
                ownParts.insert(part);
                QVERIFY2(m_form->kindPanel(part), row.key);
            }
        }
        QVERIFY2(own == tested.contains(row.kind), row.key);
        QVERIFY2(!row.panels.empty(), row.key);
    }
    // And every panel of its own is some kind's.
    for (PadPanel part : kEveryPadPanel) {
        if (!std::ranges::count(kFormParts, part))
            QVERIFY(ownParts.contains(part));
    }
}

// Each answer's movement adds to the position before it, signed, from 0, 0.
void TestKindPanels::theMouseTrailSumsTheMovement()
{
    const auto* panel = static_cast<MouseTrailPanel*>(m_form->kindPanel(PadPanel::MouseTrail));
    const QList<std::pair<int, int>> moves = {{5, -3}, {0x7f, 0}, {0x80, 0x81}, {0, 0}, {-1, 1}};
    // A poll without movement adds no point.
    const QList<QPoint> trail = {{5, -3}, {132, -3}, {4, -130}, {3, -129}};
    m_form->showPadInfo(padInfo(0x12, 0xff));
    for (const auto& [dx, dy] : moves)
        m_form->showFullPoll(fullPoll(byteList({0x12, 0x5a, 0xff, 0xfc, dx & 0xff, dy & 0xff})));
    QCOMPARE(panel->trail(), trail);
    QCOMPARE(panel->shownField("dx"), -1);
    QCOMPARE(panel->shownField("dy"), 1);
}

// A mouse moved for longer than the trail holds: its oldest positions go, its end is still the
// sum of every answer.
void TestKindPanels::theTrailKeepsItsLatestPositions()
{
    const auto* panel = static_cast<MouseTrailPanel*>(m_form->kindPanel(PadPanel::MouseTrail));
    m_form->showPadInfo(padInfo(0x12, 0xff));
    const int answers = 4200;
    for (int i = 0; i < answers; ++i)
        m_form->showFullPoll(fullPoll(byteList({0x12, 0x5a, 0xff, 0xfc, 2, 0xff})));
    QCOMPARE(panel->trail().size(), qsizetype(4096));
    QCOMPARE(panel->trail().last(), QPoint(2 * answers, -answers));
    QCOMPARE(panel->trail().first(), QPoint(2 * (answers - 4095), -(answers - 4095)));
}

// The trail starts again at "Törlés" and on a new connection; an answer with no pad, or of
// another kind, adds nothing to it.
void TestKindPanels::theMouseTrailStartsAgain_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Törlés") << "clear";
    QTest::newRow("a new connection") << "connection";
}

void TestKindPanels::theMouseTrailStartsAgain()
{
    QFETCH(QString, how);
    const auto* panel = static_cast<MouseTrailPanel*>(m_form->kindPanel(PadPanel::MouseTrail));
    show(byteList({0x12, 0x5a, 0xff, 0xfc, 10, 20}));
    m_form->showFullPoll(fullPoll(byteList({0xff, 0xff}), kBusNoPad));
    m_form->showFullPoll(fullPoll(byteList({0x41, 0x5a, 0xff, 0xff})));
    show(byteList({0x12, 0x5a, 0xff, 0xfc, 1, 2}));
    QCOMPARE(panel->trail(), (QList<QPoint>{{10, 20}, {11, 22}}));
    if (how == QLatin1String("clear"))
        panel->findChild<QPushButton*>(QStringLiteral("mouseTrailClearButton"))->click();
    else
        m_form->startConnection();
    QCOMPARE(panel->trail(), QList<QPoint>{});
    m_form->showFullPoll(fullPoll(byteList({0x12, 0x5a, 0xff, 0xfc, 0xff, 0xfe})));
    QCOMPARE(panel->trail(), (QList<QPoint>{{-1, -2}}));
}

// Each row: the answers of a digital pad in turn, with no status command, and what the window
// shows after the last. A mat stays a mat once it pressed opposite arrows.
void TestKindPanels::aMatShowsOppositeArrowsAsSuch_data()
{
    QTest::addColumn<QList<QByteArray>>("answers");
    QTest::addColumn<PadKind>("kind");
    QTest::addColumn<bool>("opposite");
    const QByteArray rest = byteList({0x41, 0x5a, 0xff, 0xff});
    const QByteArray upAndDown = byteList({0x41, 0x5a, 0xaf, 0xff});
    const QByteArray leftAndRight = byteList({0x41, 0x5a, 0x5f, 0xff});
    const QByteArray upAndLeft = byteList({0x41, 0x5a, 0x6f, 0xff});
    QTest::newRow("a pad's diagonal is no mat")
        << QList{rest, upAndLeft} << PadKind::Digital << false;
    QTest::newRow("up and down") << QList{rest, upAndDown} << PadKind::DanceMat << true;
    QTest::newRow("left and right") << QList{leftAndRight} << PadKind::DanceMat << true;
    QTest::newRow("a mat stays a mat, its arrows one at a time")
        << QList{leftAndRight, rest, upAndLeft} << PadKind::DanceMat << false;
}

void TestKindPanels::aMatShowsOppositeArrowsAsSuch()
{
    QFETCH(QList<QByteArray>, answers);
    QFETCH(PadKind, kind);
    QFETCH(bool, opposite);
    m_form->showPadInfo(padInfo(0x41, 0xff));
    for (const QByteArray& answer : answers)
        m_form->showFullPoll(fullPoll(answer));
    QCOMPARE(m_form->shownKind(), kind);
    const auto* panel = static_cast<DanceMatPanel*>(m_form->kindPanel(PadPanel::DanceArrows));
    QCOMPARE(panel->isVisible(), kind == PadKind::DanceMat);
    QCOMPARE(m_form->pressurePanel->isVisible(), kind != PadKind::DanceMat);
    if (kind == PadKind::DanceMat)
        QCOMPARE(panel->oppositeArrowsShown(), opposite);
}

// Each row: the pad's type byte (0xFF none), its answers, and the kind shown after the last. A
// guitar holds its left arrow in every answer and answers no status command.
void TestKindPanels::aGuitarIsOneWhileItHoldsItsLeftArrow_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<QByteArray>>("answers");
    QTest::addColumn<PadKind>("kind");
    const QByteArray leftHeld = byteList({0x73, 0x5a, 0x7f, 0xff, 0x80, 0x80, 0x80, 0x80});
    const QByteArray released = byteList({0x73, 0x5a, 0xff, 0xff, 0x80, 0x80, 0x80, 0x80});
    QTest::newRow("left held throughout") << 0xff << QList{leftHeld, leftHeld} << PadKind::Guitar;
    QTest::newRow("a thumb let go: a pad for good")
        << 0xff << QList{leftHeld, released, leftHeld} << PadKind::DualShock;
    QTest::newRow("a DualShock holding left") << 0x01 << QList{leftHeld} << PadKind::DualShock;
    QTest::newRow("the digital answer after is no guitar's")
        << 0xff << QList{leftHeld, byteList({0x41, 0x5a, 0x7f, 0xff})} << PadKind::Digital;
}

void TestKindPanels::aGuitarIsOneWhileItHoldsItsLeftArrow()
{
    QFETCH(int, type);
    QFETCH(QList<QByteArray>, answers);
    QFETCH(PadKind, kind);
    m_form->showPadInfo(padInfo(0x73, type));
    for (const QByteArray& answer : answers)
        m_form->showFullPoll(fullPoll(answer));
    QCOMPARE(m_form->shownKind(), kind);
    QCOMPARE(m_form->kindPanel(PadPanel::GuitarFrets)->isVisible(), kind == PadKind::Guitar);
    QCOMPARE(m_form->stickPanel->isVisible(), kind != PadKind::Guitar);
}

// Each row: an ID no row knows with as many bytes as its low nibble announces, and the lines of
// bytes shown.
void TestKindPanels::anUnknownIdShowsItsBytes_data()
{
    QTest::addColumn<QByteArray>("padBytes");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("0x96, 12 bytes")
        << byteList({0x96, 0x5a, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xfa, 0xfb}) << "0x96"
        << QStringList{"00 01 02 03 04 05 06 07", "08 09 FA FB"};
    QTest::newRow("0x01, 2 bytes")
        << byteList({0x01, 0x5a, 0xa5, 0x5a}) << "0x01" << QStringList{"A5 5A"};
    QByteArray longest = byteList({0xa0, 0x5a});
    for (int i = 0; i < 32; ++i)
        longest.append(char(0x20 + i));
    QTest::newRow("0xA0, its low nibble 0: 32 bytes")
        << longest << "0xA0"
        << QStringList{"20 21 22 23 24 25 26 27", "28 29 2A 2B 2C 2D 2E 2F",
                       "30 31 32 33 34 35 36 37", "38 39 3A 3B 3C 3D 3E 3F"};
}

void TestKindPanels::anUnknownIdShowsItsBytes()
{
    QFETCH(QByteArray, padBytes);
    QFETCH(QString, id);
    QFETCH(QStringList, lines);
    show(padBytes);
    QCOMPARE(m_form->shownKind(), PadKind::Unrecognised);
    const auto* panel = static_cast<RawAnswerPanel*>(m_form->kindPanel(PadPanel::RawAnswer));
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->idText(), id);
    QCOMPARE(panel->byteLines(), lines);
}

// A pad swapped for another kind, with no word from the adapter in between but its answers: the
// next answer shows the new kind's panels. The pad's info follows later, as the adapter sends it.
void TestKindPanels::aSwappedPadChangesThePanelsOnTheNextAnswer()
{
    const QList<PadPanel> dualShock = {kFormParts, kFormParts + std::size(kFormParts)};
    m_form->showPadInfo(padInfo(0x79, 0x03));
    m_form->showFullPoll(fullPoll(pressurePadBytes({})));
    QCOMPARE(visibleParts(*m_form), dualShock);
    const QSize size = m_form->size();
    const struct {
        QByteArray answer;
        QList<PadPanel> parts;
    } steps[] = {
        {byteList({0x12, 0x5a, 0xff, 0xfc, 0, 0}),
         {PadPanel::Controller, PadPanel::Bus, PadPanel::MouseTrail}},
        {byteList({0x23, 0x5a, 0xff, 0xff, 0x80, 0, 0, 0}),
         {PadPanel::Controller, PadPanel::Bus, PadPanel::Steering}},
        {{}, dualShock},
        {byteList({0x53, 0x5a, 0xff, 0xff, 0x80, 0x80, 0x80, 0x80}),
         {PadPanel::Controller, PadPanel::Sticks, PadPanel::Bus, PadPanel::ButtonsAndFields}},
        {pressurePadBytes({}), dualShock},
    };
    for (const auto& step : steps) {
        // An empty step is the pad pulled out.
        m_form->showFullPoll(step.answer.isEmpty() ? fullPoll(byteList({0xff, 0xff}), kBusNoPad)
                                                   : fullPoll(step.answer));
        QCOMPARE(visibleParts(*m_form), step.parts);
        QCOMPARE(m_form->size(), size);
    }
}

// A pad whose status command answers a type byte no row knows is named so, with the panels of
// the kind its ID answers as; an ID no row knows gets the raw bytes.
void TestKindPanels::anUnknownTypeKeepsThePanelsOfItsId()
{
    show(byteList({0x73, 0x5a, 0xff, 0xff, 0x80, 0x80, 0x80, 0x80}), 0x02);
    QCOMPARE(m_form->shownKind(), PadKind::Unrecognised);
    QCOMPARE(m_form->kindBox->text(), QStringLiteral("ismeretlen, 0x02"));
    QCOMPARE(visibleParts(*m_form),
             QList<PadPanel>(kFormParts, kFormParts + std::size(kFormParts)));
    show(byteList({0x96, 0x5a, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    QCOMPARE(visibleParts(*m_form),
             (QList<PadPanel>{PadPanel::Controller, PadPanel::Bus, PadPanel::RawAnswer}));
}

// A pad at rest answers the same at every poll: its panel draws it once.
void TestKindPanels::theSameAnswerAgainDrawsNothing()
{
    KindPanel* panel = m_form->kindPanel(PadPanel::Steering);
    show(byteList({0x23, 0x5a, 0xff, 0xff, 0x80, 0, 0, 0}));
    QTRY_VERIFY(panel->isVisible());
    PaintCounter paints({panel});
    QTest::qWait(50);
    paints.take();
    for (int i = 0; i < 5; ++i)
        m_form->showFullPoll(fullPoll(byteList({0x23, 0x5a, 0xff, 0xff, 0x80, 0, 0, 0})));
    QCoreApplication::processEvents();
    QCOMPARE(paints.total(), 0);
    m_form->showFullPoll(fullPoll(byteList({0x23, 0x5a, 0xff, 0xff, 0x81, 0, 0, 0})));
    QTRY_VERIFY(paints.total() > 0);
}

// A damaged answer's bytes are not the pad's: the panel keeps the last sound answer.
void TestKindPanels::aDamagedAnswerLeavesThePanelAsItWas()
{
    show(byteList({0x23, 0x5a, 0xff, 0xff, 0x30, 0, 0, 0}));
    m_form->showFullPoll(fullPoll(byteList({0x23, 0x5a, 0xff, 0xff, 0x90}), kBusNoAck));
    m_form->showFullPoll(fullPoll(byteList({0x23, 0x00}), kBusBad5A));
    QCOMPARE(m_form->kindPanel(PadPanel::Steering)->shownField("twist"), 0x30);
    QCOMPARE(m_form->shownKind(), PadKind::NeGcon);
}

// Whatever the kind, the window is the size the placement measured and each shown panel lies
// within it, in both arrangements: a pad swapped never makes it grow over the monitor window.
void TestKindPanels::theWindowKeepsItsSizeAndPlacesForEveryKind()
{
    const QSize size = m_form->size();
    const QSize two = padWindowSize(*m_form, PadLayout::TwoColumns);
    const QSize one = padWindowSize(*m_form, PadLayout::OneColumn);
    const int narrowest = narrowestGroup(*m_form);
    const QList<QByteArray> answers = {
        pressurePadBytes({}),
        byteList({0x41, 0x5a, 0xff, 0xff}),
        byteList({0x23, 0x5a, 0xff, 0xff, 0x80, 0, 0, 0}),
        byteList({0xe3, 0x5a, 0xff, 0xff, 0, 0, 0, 0}),
        byteList({0x12, 0x5a, 0xff, 0xfc, 0, 0}),
        byteList({0x41, 0x5a, 0x5f, 0xff}),
        byteList({0x73, 0x5a, 0x7f, 0xff, 0x80, 0x80, 0x80, 0x80}),
        byteList({0x53, 0x5a, 0xff, 0xff, 0x80, 0x80, 0x80, 0x80}),
        byteList({0x63, 0x5a, 0xff, 0xff, 1, 0, 10, 0}),
        byteList({0x31, 0x5a, 0xff, 0xff}),
        byteList({0x96, 0x5a, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
    };
    std::set<PadKind> kinds;
    for (const QByteArray& answer : answers) {
        m_form->showFullPoll(fullPoll(byteList({0xff, 0xff}), kBusNoPad));
        show(answer);
        kinds.insert(m_form->shownKind());
        QCOMPARE(m_form->size(), size);
        QCOMPARE(padWindowSize(*m_form, PadLayout::TwoColumns), two);
        QCOMPARE(padWindowSize(*m_form, PadLayout::OneColumn), one);
        QCOMPARE(narrowestGroup(*m_form), narrowest);
        for (PadPanel part : kEveryPadPanel) {
            const QWidget* panel = m_form->panel(part);
            if (panel->isVisible())
                QVERIFY2(m_form->rect().contains(panel->geometry()),
                         qPrintable(panel->objectName()));
        }
    }
    // Every kind a pad on the socket can be shown as.
    QCOMPARE(qsizetype(kinds.size()), answers.size());
}

QTEST_MAIN(TestKindPanels)
#include "tst_kind_panels.moc"
