// SPDX-License-Identifier: MIT
#include "Unit3.h"

#include "adapter_answers.h"
#include "changed_text.h"
#include "kind_panel.h"
#include "mouse_trail_panel.h"
#include "pad_panels.h"
#include "stick_stats.h"
#include "window_font.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <algorithm>

namespace
{
const QString kNoPad = QStringLiteral("Nincs kontroller.");
const QString kNoPressure = QStringLiteral("Ez a kontroller nem méri a nyomást.");
const QString kNoSettings = QStringLiteral("Ez a kontroller nem állítható át.");
const QString kOnlySlotA = QStringLiteral("A mód és a motorok csak az A aljzat kontrollerén "
                                          "állíthatók.");
// A trail this long holds a few minutes of polls at the fastest interval.
constexpr qsizetype kMouseTrailLength = 4096;

// A damaged exchange is named by the bus counter that counted it; a short answer has none.
QString damageText(PollDamage damage)
{
    switch (damage) {
    case PollDamage::None:
        return {};
    case PollDamage::NoAck:
        return QStringLiteral("Sérült válasz: Nincs ACK.");
    case PollDamage::Bad5A:
        return QStringLiteral("Sérült válasz: Hibás 0x5A.");
    case PollDamage::Short:
        return QStringLiteral("Sérült válasz: rövid.");
    }
    return {};
}

QString motorsText(const MotorState& motors)
{
    return QStringLiteral("Kérve: kis motor %1, nagy motor %2.")
        .arg(motors.small ? QStringLiteral("be") : QStringLiteral("ki"))
        .arg(motors.large);
}

} // namespace

TForm3::TForm3(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(size());
    applyWindowFont(this);
    controllerPanel->findParts();
    pressurePanel->findParts();
    motorPanel->findParts();
    stickPanel->findParts();
    busPanel->findParts();

    connect(controllerPanel, &ControllerPanel::analogChosen, this, &TForm3::analogChosen);
    connect(controllerPanel, &ControllerPanel::lockClicked, this, &TForm3::lockClicked);
    connect(controllerPanel, &ControllerPanel::pressureClicked, this, &TForm3::pressureClicked);
    connect(controllerPanel, &ControllerPanel::slotChosen, this, &TForm3::slotChosen);
    connect(pressurePanel, &PressurePanel::resetClicked, this, &TForm3::resetPressureRanges);
    connect(motorPanel, &MotorPanel::motorsChosen, this, &TForm3::askMotors);
    connect(motorPanel, &MotorPanel::stopClicked, this, &TForm3::stopClicked);
    connect(stickPanel, &StickPanel::resetClicked, this, &TForm3::resetSticks);
    connect(busPanel, &BusPanel::resetClicked, this, &TForm3::countersResetRequested);
    connect(busPanel, &BusPanel::captureRequested, this, &TForm3::captureRequested);

    // A kind's own panel takes the place of the pressures and the motors, which such a kind does
    // not show: the window keeps its size and its parts' places whatever pad it shows.
    const QRect kindPlace(pressurePanel->geometry().topLeft(),
                          motorPanel->geometry().bottomRight());
    m_panels = {{PadPanel::Controller, controllerPanel},
                {PadPanel::Pressures, pressurePanel},
                {PadPanel::Motors, motorPanel},
                {PadPanel::Sticks, stickPanel},
                {PadPanel::Bus, busPanel}};
    QWidget* before = busPanel->findChild<QWidget*>(QStringLiteral("captureButton"));
    for (PadPanel part : kEveryPadPanel) {
        KindPanel* own = makeKindPanel(part, this);
        if (!own)
            continue;
        own->setGeometry(kindPlace);
        own->hide();
        m_panels.push_back({part, own});
        if (before)
            setTabOrder(before, own);
        before = own;
    }
    m_mousePanel = static_cast<MouseTrailPanel*>(kindPanel(PadPanel::MouseTrail));
    connect(m_mousePanel, &MouseTrailPanel::clearClicked, this, &TForm3::clearMouseTrail);

    showNoPad();
}

QString TForm3::kindText(PadKind kind)
{
    return QString::fromUtf8(padKindRow(kind).hungarian);
}

void TForm3::showSignature(const AdapterSignature& signature)
{
    controllerPanel->setAdapter(
        QStringLiteral("%1 v%2, %3")
            .arg(QLatin1String(kAdapterName))
            .arg(signature.version)
            .arg(QString::fromUtf8(busClockHungarianName(signature.clock))));
}

QWidget* TForm3::panel(PadPanel part) const
{
    for (const PartPanel& shown : m_panels) {
        if (shown.part == part)
            return shown.panel;
    }
    return nullptr;
}

KindPanel* TForm3::kindPanel(PadPanel part) const
{
    return qobject_cast<KindPanel*>(panel(part));
}

PadKind TForm3::shownKind() const
{
    if (!padAnswers())
        return PadKind::None;
    return m_kindWatch.kindOf(m_padId, m_info ? m_info->type : 0xff);
}

// A pad whose type byte no row knows is shown with the panels of what its ID answers as: a
// DualShock of another maker still has its sticks and motors.
PadKind TForm3::panelKind() const
{
    const PadKind kind = shownKind();
    return kind == PadKind::Unrecognised ? m_kindWatch.kindOf(m_padId, 0xff) : kind;
}

void TForm3::showPadInfo(const PadInfo& info)
{
    m_info = info;
    m_padId = info.id;
    showKind();
    showSettings();
    showPressureState();
    if (!padAnswers())
        stickPanel->setReason(kNoPad);
}

void TForm3::showNoPad()
{
    m_info.reset();
    m_padId = 0xff;
    m_damage.clear();
    m_kindWatch.reset();
    showKind();
    showSettings();
    showPressureState();
    stickPanel->setReason(kNoPad);
}

void TForm3::showAdapterGone()
{
    showNoPad();
    showMotors({});
}

PadInfo TForm3::padNow() const
{
    PadInfo pad = m_info.value_or(PadInfo{});
    pad.id = m_padId;
    return pad;
}

PadMode TForm3::modeNow() const
{
    if (!answerCarriesSticks(m_padId))
        return PadMode::Digital;
    return m_info && m_info->mode == PadMode::AnalogLocked ? PadMode::AnalogLocked
                                                           : PadMode::Analog;
}

// Only a pad that answered the status command has the configuration mode that settings need.
bool TForm3::padTakesSettings() const
{
    return padAnswers() && m_info && m_info->type != 0xff;
}

// A pad of a type no row knows is shown with its type byte as it came, for the repairer to
// look up.
void TForm3::showKind()
{
    const PadInfo pad = padNow();
    const PadKind kind = shownKind();
    QString text = kindText(kind);
    if (kind == PadKind::Unrecognised)
        text += QStringLiteral(", 0x%1").arg(
            QString::number(pad.type, 16).toUpper().rightJustified(2, QLatin1Char('0')));
    controllerPanel->setKind(text);
    showPanels(panelKind());
}

// Asked at every answer: a panel is shown or hidden only when the kind's row changes it.
void TForm3::showPanels(PadKind kind)
{
    const PadKindRow& row = padKindRow(kind);
    for (const PartPanel& shown : m_panels) {
        const bool on = kindShows(row, shown.part);
        if (shown.panel->isHidden() == on)
            shown.panel->setVisible(on);
    }
}

// The settings show the pad's answer: the mode its ID is in, pressure where its ID carries it;
// the lock, which no answer tells, as the adapter applies it. A setting the pad cannot take is
// greyed out, the reason in its tip.
void TForm3::showSlots(bool shown, std::uint8_t holding, int chosen)
{
    controllerPanel->setSlots(shown, holding, chosen);
    const bool other = shown && chosen != 0;
    if (other == m_otherSlotShown)
        return;
    m_otherSlotShown = other;
    motorPanel->setEnabled(!other);
    motorPanel->setToolTip(other ? kOnlySlotA : QString());
    showSettings();
}

void TForm3::showSettings()
{
    const bool known = m_info.has_value() && padAnswers();
    const bool settable = padTakesSettings() && !m_otherSlotShown;
    const PadMode mode = known ? modeNow() : PadMode::AnalogLocked;
    const bool measures = settable && padKindRow(padNow().kind()).pressures;
    ControllerSettingsShown shown;
    shown.analog = mode != PadMode::Digital;
    shown.locked = known && mode == PadMode::AnalogLocked;
    shown.pressure = measures && m_info->pressure && answerCarriesPressures(m_padId);
    shown.modeEnabled = settable;
    shown.lockEnabled = settable && mode != PadMode::Digital;
    shown.pressureEnabled = measures;
    shown.modeTip = m_otherSlotShown ? kOnlySlotA : known && !settable ? kNoSettings : QString();
    shown.pressureTip = m_otherSlotShown     ? kOnlySlotA
                        : known && !measures ? (settable ? kNoPressure : kNoSettings)
                                             : QString();
    controllerPanel->setSettings(shown);
}

void TForm3::analogChosen(bool analog)
{
    if (!m_info)
        return;
    const PadMode analogMode =
        m_info->mode == PadMode::AnalogLocked ? PadMode::AnalogLocked : PadMode::Analog;
    requestMode(analog ? analogMode : PadMode::Digital, m_info->pressure);
}

void TForm3::lockClicked(bool on)
{
    if (m_info)
        requestMode(on ? PadMode::AnalogLocked : PadMode::Analog, m_info->pressure);
}

void TForm3::pressureClicked(bool on)
{
    if (m_info)
        requestMode(modeNow(), on);
}

// Each control changes its own setting; the others go as the pad answers them now.
void TForm3::requestMode(PadMode mode, bool pressure)
{
    // Until the pad answers, the controls go on showing what it last said.
    showSettings();
    emit modeRequested(mode, pressure);
}

void TForm3::showFullPoll(const FullPoll& poll)
{
    // A pad that missed an ACK or its 0x5A sent nothing to trust: the pressures and sticks keep
    // what they had, greyed out with the counter that counted it.
    m_damage = damageText(poll.damage());
    if (!m_damage.isEmpty()) {
        showPressureState();
        stickPanel->setReason(m_damage);
        return;
    }
    m_padId = static_cast<std::uint8_t>(poll.padBytes.at(0));
    if (!padAnswers())
        showMotorsStopped();
    m_kindWatch.take(poll.padBytes);
    // The pad's own Analog button changes its ID at once; its pad info follows later.
    showKind();
    showSettings();
    if (poll.pressures && pressureReason().isEmpty()) {
        m_ranges.take(*poll.pressures);
        pressurePanel->setPressures(*poll.pressures);
        pressurePanel->setRanges(m_ranges);
    }
    showPressureState();
    // The bars are drawn before the sticks' figures are worked out, which can take longer.
    QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
    showKindParts(poll);
    showSticks(poll);
}

// The kind's own panels get the answer read as the kind shown.
void TForm3::showKindParts(const FullPoll& poll)
{
    const PadKind kind = panelKind();
    const PadKindRow& row = padKindRow(kind);
    const bool ownPanels = std::any_of(row.panels.begin(), row.panels.end(), [this](PadPanel part) {
        return kindPanel(part) != nullptr;
    });
    if (!ownPanels)
        return;
    const PadReading reading = PadKindWatch::read(kind, poll.padBytes);
    if (kindShows(row, PadPanel::MouseTrail) && reading.kind == PadKind::Mouse) {
        m_mouse.add(reading);
        // A mouse at rest adds nothing to draw.
        const QPoint at(m_mouse.x(), m_mouse.y());
        if (m_mouseTrail.isEmpty() || m_mouseTrail.last() != at) {
            m_mouseTrail.append(at);
            if (m_mouseTrail.size() > kMouseTrailLength)
                m_mouseTrail.remove(0, m_mouseTrail.size() - kMouseTrailLength);
            m_mousePanel->setTrail(m_mouseTrail);
        }
    }
    for (const PartPanel& shown : m_panels) {
        if (!kindShows(row, shown.part))
            continue;
        if (auto* own = qobject_cast<KindPanel*>(shown.panel))
            own->setReading(reading);
    }
}

void TForm3::clearMouseTrail()
{
    m_mouse.reset();
    m_mouseTrail.clear();
    m_mousePanel->setTrail(m_mouseTrail);
}

void TForm3::showSticks(const FullPoll& poll)
{
    if (poll.busResult & kBusNoPad) {
        stickPanel->setReason(kNoPad);
        return;
    }
    const ControllerState& answer = poll.seedAnswer;
    if (!answerCarriesSticks(answer.psxid)) {
        stickPanel->setReason(QStringLiteral("Digitális mód: nincsenek karértékek."));
        return;
    }
    m_sticks.add(answer);
    stickPanel->setPositions(answer.ljoyLR, answer.ljoyUD, answer.rjoyLR, answer.rjoyUD);
    showStickStats(&answer);
    stickPanel->setReason({});
}

void TForm3::showStickStats(const ControllerState* answer)
{
    std::array<AxisSummary, 4> summaries{};
    for (std::size_t row = 0; row < summaries.size(); ++row)
        summaries[row] = m_sticks.axis(StickPanel::kRows[row]);
    stickPanel->setFigures(summaries, m_sticks.answers() != 0);
    if (!answer) {
        m_leftOutline.reset();
        m_rightOutline.reset();
    } else {
        m_leftOutline.update(m_sticks, {summaries[0].centre, summaries[1].centre},
                             {answer->ljoyLR, answer->ljoyUD});
        m_rightOutline.update(m_sticks, {summaries[2].centre, summaries[3].centre},
                              {answer->rjoyLR, answer->rjoyUD});
    }
    stickPanel->setOutlines(m_leftOutline.points(), m_rightOutline.points());
}

void TForm3::resetSticks()
{
    m_sticks.reset();
    stickPanel->clearPositions();
    showStickStats(nullptr);
}

QString TForm3::pressureReason() const
{
    if (!m_info || !padAnswers())
        return kNoPad;
    if (!m_damage.isEmpty())
        return m_damage;
    if (!padKindRow(padNow().kind()).pressures)
        return kNoPressure;
    if (!m_info->pressure)
        return QStringLiteral("A nyomásmérés ki van kapcsolva.");
    if (!answerCarriesPressures(m_padId))
        return QStringLiteral("A kontroller most nem küld nyomást.");
    return {};
}

// Greyed out, with the reason, whenever the answers carry no pressure.
void TForm3::showPressureState()
{
    pressurePanel->setReason(pressureReason());
}

void TForm3::resetPressureRanges()
{
    m_ranges.reset();
    pressurePanel->setRanges(m_ranges);
}

// The note, once shown, stays until the motors are asked for again: a pad that dropped out for
// a moment is worth knowing about even after its motors run again.
void TForm3::showMotors(const MotorState& motors)
{
    motorPanel->setMotors(motors);
}

void TForm3::showMotorsStopped()
{
    motorPanel->setMotors({});
    if (m_askedMotors != MotorState{})
        showMotorNote(QStringLiteral("Leálltak: nincs kontroller."));
}

void TForm3::showMotorsResent()
{
    if (m_askedMotors != MotorState{})
        showMotorNote(QStringLiteral("Újraindítva: az adapter leállította őket."));
}

void TForm3::showMotorNote(const QString& why)
{
    motorPanel->setNote(why, why.isEmpty() ? QString() : motorsText(m_askedMotors));
}

// A new request replaces whatever the adapter did by itself to the last one.
void TForm3::askMotors(MotorState motors)
{
    m_askedMotors = motors;
    showMotorNote({});
    emit motorsRequested(motors);
}

void TForm3::stopClicked()
{
    motorPanel->setMotors({});
    askMotors({});
}

void TForm3::showCounters(const BusCounters& counters)
{
    busPanel->setCounters(counters);
}

void TForm3::startConnection()
{
    m_askedMotors = {};
    showMotorNote({});
    motorPanel->setMotors({});
    resetPressureRanges();
    resetSticks();
    clearMouseTrail();
}

void TForm3::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (!event->isAccepted())
        return;
    motorPanel->setMotors({});
    askMotors({});
}
