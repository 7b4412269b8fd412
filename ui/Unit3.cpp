// SPDX-License-Identifier: MIT
#include "Unit3.h"

#include "button_table.h"
#include "changed_text.h"
#include "pressure_bar.h"
#include "stick_plot.h"
#include "stick_stats.h"
#include "window_font.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QSignalBlocker>

#include <algorithm>

TForm3* Form3 = nullptr;

namespace
{
// The button each pressure belongs to, in the order the pad sends them.
constexpr PadButton kPressureButtons[kPressureCount] = {
    PadButton::Right,    PadButton::Left,   PadButton::Up,    PadButton::Down,
    PadButton::Triangle, PadButton::Circle, PadButton::Cross, PadButton::Square,
    PadButton::L1,       PadButton::R1,     PadButton::L2,    PadButton::R2,
};

const ButtonRow& rowOf(PadButton button)
{
    return *std::find_if(kButtonTable.begin(), kButtonTable.end(),
                         [button](const ButtonRow& row) { return row.button == button; });
}

QString clockText(BusClock clock)
{
    switch (clock) {
    case BusClock::Khz62_5:
        return QStringLiteral("62,5 kHz");
    case BusClock::Khz125:
        return QStringLiteral("125 kHz");
    case BusClock::Khz250:
        return QStringLiteral("250 kHz");
    case BusClock::Khz500:
        return QStringLiteral("500 kHz");
    }
    return {};
}

const QString kNoPad = QStringLiteral("Nincs kontroller.");
const QString kNoPressure = QStringLiteral("Ez a kontroller nem méri a nyomást.");
const QString kNoSettings = QStringLiteral("Ez a kontroller nem állítható át.");

// An analog pad's ID has 7 in its upper half, and in its lower the count of 16-bit words that
// follow: 0x73 with the sticks, 0x79 with the 12 pressures too. A digital pad answers 0x41.
bool isAnalogId(std::uint8_t id)
{
    return (id & 0xf0) == 0x70;
}

bool carriesPressure(std::uint8_t id)
{
    return id == 0x79;
}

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

    for (int i = 0; i < kPressureCount; ++i) {
        auto* bar = findChild<PressureBar*>(QStringLiteral("PressureBar%1").arg(i + 1));
        Q_ASSERT(bar);
        bar->setToolTip(QString::fromUtf8(rowOf(kPressureButtons[i]).description));
        m_bars[std::size_t(i)] = bar;
    }
    m_counterBoxes = {Edit19, Edit20, Edit21, Edit22, Edit23, Edit24};
    m_axisBoxes = {{{Edit3, Edit4, Edit5, Edit6},
                    {Edit7, Edit8, Edit9, Edit10},
                    {Edit11, Edit12, Edit13, Edit14},
                    {Edit15, Edit16, Edit17, Edit18}}};
    StickPlot1->setToolTip(QStringLiteral("L Joy"));
    StickPlot2->setToolTip(QStringLiteral("R Joy"));

    connect(ComboBox1, &QComboBox::activated, this, &TForm3::ComboBox1Change);
    connect(CheckBox1, &QCheckBox::clicked, this, &TForm3::CheckBox1Click);
    connect(CheckBox2, &QCheckBox::clicked, this, &TForm3::CheckBox2Click);
    connect(CheckBox3, &QCheckBox::clicked, this, &TForm3::CheckBox3Click);
    connect(TrackBar1, &QSlider::valueChanged, this, &TForm3::TrackBar1Change);
    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm3::resetPressureRanges);
    connect(Button3, &QPushButton::clicked, this, &TForm3::resetSticks);
    connect(Button4, &QPushButton::clicked, this, &TForm3::countersResetRequested);

    showNoPad();
}

QString TForm3::kindText(PadKind kind)
{
    switch (kind) {
    case PadKind::None:
        return QStringLiteral("nincs");
    case PadKind::Digital:
        return QStringLiteral("digitális");
    case PadKind::DualShock:
        return QStringLiteral("DualShock");
    case PadKind::DualShock2:
        return QStringLiteral("DualShock 2");
    case PadKind::Unrecognised:
        return QStringLiteral("ismeretlen");
    }
    return {};
}

void TForm3::showSignature(const AdapterSignature& signature)
{
    setChangedText(Edit2, QStringLiteral("%1 v%2, %3")
                              .arg(QLatin1String(kAdapterName))
                              .arg(signature.version)
                              .arg(clockText(signature.clock)));
}

void TForm3::showPadInfo(const PadInfo& info)
{
    m_info = info;
    m_padId = info.id;
    showKind();
    showSettings();
    showPressureState();
    if (!padAnswers())
        showStickState(kNoPad);
}

void TForm3::showNoPad()
{
    m_info.reset();
    m_padId = 0xff;
    m_damage.clear();
    showKind();
    showSettings();
    showPressureState();
    showStickState(kNoPad);
}

PadInfo TForm3::padNow() const
{
    PadInfo pad = m_info.value_or(PadInfo{});
    pad.id = m_padId;
    return pad;
}

PadMode TForm3::modeNow() const
{
    if (!isAnalogId(m_padId))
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
    QString text = kindText(pad.kind());
    if (pad.kind() == PadKind::Unrecognised)
        text += QStringLiteral(", 0x%1").arg(
            QString::number(pad.type, 16).toUpper().rightJustified(2, QLatin1Char('0')));
    setChangedText(Edit1, text);
}

// The settings show the pad's answer: the mode its ID is in, pressure where its ID carries it;
// the lock, which no answer tells, as the adapter applies it. A setting the pad cannot take is
// greyed out, the reason in its tip.
void TForm3::showSettings()
{
    const QSignalBlocker blockMode(ComboBox1);
    const QSignalBlocker blockLock(CheckBox1);
    const QSignalBlocker blockPressure(CheckBox2);
    const bool known = m_info.has_value() && padAnswers();
    const bool settable = padTakesSettings();
    const PadMode mode = known ? modeNow() : PadMode::AnalogLocked;
    const bool measures = settable && padNow().kind() == PadKind::DualShock2;
    ComboBox1->setCurrentIndex(mode == PadMode::Digital ? 0 : 1);
    CheckBox1->setChecked(known && mode == PadMode::AnalogLocked);
    CheckBox2->setChecked(measures && m_info->pressure && carriesPressure(m_padId));
    ComboBox1->setEnabled(settable);
    CheckBox1->setEnabled(settable && mode != PadMode::Digital);
    CheckBox2->setEnabled(measures);
    const QString why = known && !settable ? kNoSettings : QString();
    ComboBox1->setToolTip(why);
    CheckBox1->setToolTip(why);
    CheckBox2->setToolTip(known && !measures ? (settable ? kNoPressure : kNoSettings) : QString());
}

void TForm3::ComboBox1Change(int index)
{
    if (!m_info)
        return;
    const PadMode analog =
        m_info->mode == PadMode::AnalogLocked ? PadMode::AnalogLocked : PadMode::Analog;
    requestMode(index == 0 ? PadMode::Digital : analog, m_info->pressure);
}

void TForm3::CheckBox1Click(bool on)
{
    if (m_info)
        requestMode(on ? PadMode::AnalogLocked : PadMode::Analog, m_info->pressure);
}

void TForm3::CheckBox2Click(bool on)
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
        showStickState(m_damage);
        return;
    }
    m_padId = static_cast<std::uint8_t>(poll.padBytes.at(0));
    if (!padAnswers())
        showMotorsStopped();
    // The pad's own Analog button changes its ID at once; its pad info follows later.
    showKind();
    showSettings();
    if (poll.pressures && pressureReason().isEmpty()) {
        m_ranges.take(*poll.pressures);
        for (int i = 0; i < kPressureCount; ++i)
            m_bars[std::size_t(i)]->setValue((*poll.pressures)[std::size_t(i)]);
        showRanges();
    }
    showPressureState();
    // The bars are drawn before the sticks' figures are worked out, which can take longer.
    QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
    showSticks(poll);
}

void TForm3::showSticks(const FullPoll& poll)
{
    if (poll.busResult & kBusNoPad) {
        showStickState(kNoPad);
        return;
    }
    const ControllerState& answer = poll.seedAnswer;
    if (!isAnalogId(answer.psxid)) {
        showStickState(QStringLiteral("Digitális mód: nincsenek karértékek."));
        return;
    }
    m_sticks.add(answer);
    StickPlot1->setPosition(answer.ljoyLR, answer.ljoyUD);
    StickPlot2->setPosition(answer.rjoyLR, answer.rjoyUD);
    showStickStats(&answer);
    showStickState({});
}

void TForm3::showStickStats(const ControllerState* answer)
{
    // The rows as the form has them: left stick first, as the monitor window's boxes are.
    constexpr StickAxis kRows[] = {StickAxis::LX, StickAxis::LY, StickAxis::RX, StickAxis::RY};
    std::array<AxisSummary, 4> summaries{};
    for (std::size_t row = 0; row < summaries.size(); ++row) {
        summaries[row] = m_sticks.axis(kRows[row]);
        const AxisSummary& s = summaries[row];
        const int values[] = {s.centre, s.noise, s.lowest, s.highest};
        for (std::size_t column = 0; column < 4; ++column)
            setChangedText(m_axisBoxes[row][column],
                           m_sticks.answers() ? QString::number(values[column]) : QString());
    }
    if (!answer) {
        m_leftOutline.reset();
        m_rightOutline.reset();
    } else {
        m_leftOutline.update(m_sticks, {summaries[0].centre, summaries[1].centre},
                             {answer->ljoyLR, answer->ljoyUD});
        m_rightOutline.update(m_sticks, {summaries[2].centre, summaries[3].centre},
                              {answer->rjoyLR, answer->rjoyUD});
    }
    StickPlot1->setOutline(m_leftOutline.points());
    StickPlot2->setOutline(m_rightOutline.points());
}

void TForm3::showStickState(const QString& reason)
{
    setChangedText(Label34, reason);
    StickPlot1->setEnabled(reason.isEmpty());
    StickPlot2->setEnabled(reason.isEmpty());
}

void TForm3::resetSticks()
{
    m_sticks.reset();
    StickPlot1->clearPosition();
    StickPlot2->clearPosition();
    showStickStats(nullptr);
}

QString TForm3::pressureReason() const
{
    if (!m_info || !padAnswers())
        return kNoPad;
    if (!m_damage.isEmpty())
        return m_damage;
    if (padNow().kind() != PadKind::DualShock2)
        return kNoPressure;
    if (!m_info->pressure)
        return QStringLiteral("A nyomásmérés ki van kapcsolva.");
    if (!carriesPressure(m_padId))
        return QStringLiteral("A kontroller most nem küld nyomást.");
    return {};
}

// Greyed out, with the reason, whenever the answers carry no pressure.
void TForm3::showPressureState()
{
    const QString reason = pressureReason();
    setChangedText(Label21, reason);
    for (PressureBar* bar : m_bars)
        bar->setEnabled(reason.isEmpty());
}

void TForm3::showRanges()
{
    for (int i = 0; i < kPressureCount; ++i) {
        const PressureRange& range = m_ranges[i];
        PressureBar* bar = m_bars[std::size_t(i)];
        bar->setLowest(range.lowest);
        bar->setHighest(range.highest);
        bar->setBandsSeen(range.bandsSeen);
    }
}

void TForm3::resetPressureRanges()
{
    m_ranges.reset();
    showRanges();
}

// The note, once shown, stays until the motors are asked for again: a pad that dropped out for
// a moment is worth knowing about even after its motors run again.
void TForm3::showMotors(const MotorState& motors)
{
    showMotorControls(motors);
}

void TForm3::showMotorsStopped()
{
    showMotorControls({});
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
    setChangedText(Label41, why);
    Label41->setToolTip(why.isEmpty() ? QString() : motorsText(m_askedMotors));
}

// The controls follow the adapter, except a slider the user is dragging.
void TForm3::showMotorControls(const MotorState& motors)
{
    const QSignalBlocker blockSmall(CheckBox3);
    const QSignalBlocker blockLarge(TrackBar1);
    CheckBox3->setChecked(motors.small);
    if (!TrackBar1->isSliderDown())
        TrackBar1->setValue(motors.large);
    setChangedText(Label23, QString::number(TrackBar1->value()));
}

// A new request replaces whatever the adapter did by itself to the last one.
void TForm3::askMotors(MotorState motors)
{
    m_askedMotors = motors;
    showMotorNote({});
    emit motorsRequested(motors);
}

void TForm3::CheckBox3Click(bool on)
{
    askMotors({on, std::uint8_t(TrackBar1->value())});
}

void TForm3::TrackBar1Change(int value)
{
    setChangedText(Label23, QString::number(value));
    askMotors({CheckBox3->isChecked(), std::uint8_t(value)});
}

void TForm3::Button1Click()
{
    showMotorControls({});
    askMotors({});
}

void TForm3::showCounters(const BusCounters& c)
{
    const std::uint32_t counts[] = {c.exchanges, c.noAck, c.allFF, c.bad5A, c.padGone, c.padBack};
    for (std::size_t i = 0; i < m_counterBoxes.size(); ++i)
        setChangedText(m_counterBoxes[i], QString::number(counts[i]));
}

void TForm3::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // A new connection: both motors off, and the ranges start from it.
    m_askedMotors = {};
    showMotorNote({});
    showMotorControls({});
    resetPressureRanges();
    resetSticks();
}

void TForm3::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (!event->isAccepted())
        return;
    showMotorControls({});
    askMotors({});
}
