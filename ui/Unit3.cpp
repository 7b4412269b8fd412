// SPDX-License-Identifier: MIT
#include "Unit3.h"

#include "button_table.h"
#include "capture_button.h"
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

    connect(ComboBox1, &QComboBox::activated, this, &TForm3::requestMode);
    connect(CheckBox1, &QCheckBox::clicked, this, &TForm3::requestMode);
    connect(CheckBox2, &QCheckBox::clicked, this, &TForm3::requestMode);
    connect(CheckBox3, &QCheckBox::clicked, this, &TForm3::CheckBox3Click);
    connect(TrackBar1, &QSlider::valueChanged, this, &TForm3::TrackBar1Change);
    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm3::resetPressureRanges);
    connect(Button3, &QPushButton::clicked, this, &TForm3::resetSticks);
    connect(Button4, &QPushButton::clicked, this, &TForm3::countersResetRequested);
    // The bus capture, beside the counters it explains (connectPadWindow() finds it).
    auto* capture = new CaptureButton(GroupBox5);
    capture->setObjectName(QStringLiteral("CaptureButton1"));
    capture->setGeometry(88, 134, 75, 25);
    setTabOrder(Button4, capture);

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
        return QStringLiteral("ismeretlen típus");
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
    // New settings are given the benefit of the doubt until a poll shows what they do.
    if (info != m_info)
        m_pollsCarryPressure = true;
    m_info = info;
    m_padAnswers = info.kind() != PadKind::None;
    setChangedText(Edit1, kindText(info.kind()));
    showSettings();
    showPressureState();
    if (!m_padAnswers)
        showStickState(kNoPad);
}

void TForm3::showNoPad()
{
    m_info.reset();
    m_padAnswers = false;
    m_pollsCarryPressure = true;
    setChangedText(Edit1, kindText(PadKind::None));
    showSettings();
    showPressureState();
    showStickState(kNoPad);
}

// The settings show the pad's answer; without one there is nothing to change.
void TForm3::showSettings()
{
    const QSignalBlocker blockMode(ComboBox1);
    const QSignalBlocker blockLock(CheckBox1);
    const QSignalBlocker blockPressure(CheckBox2);
    const bool known = m_info.has_value();
    const PadMode mode = known ? m_info->mode : PadMode::AnalogLocked;
    ComboBox1->setCurrentIndex(mode == PadMode::Digital ? 0 : 1);
    CheckBox1->setChecked(mode == PadMode::AnalogLocked);
    CheckBox2->setChecked(known && m_info->pressure);
    ComboBox1->setEnabled(known);
    CheckBox1->setEnabled(known && mode != PadMode::Digital);
    CheckBox2->setEnabled(known);
}

void TForm3::requestMode()
{
    PadMode mode = PadMode::Digital;
    if (ComboBox1->currentIndex() == 1)
        mode = CheckBox1->isChecked() ? PadMode::AnalogLocked : PadMode::Analog;
    const bool pressure = CheckBox2->isChecked();
    // Until the pad answers, the controls go on showing what it last said.
    showSettings();
    emit modeRequested(mode, pressure);
}

void TForm3::showFullPoll(const FullPoll& poll)
{
    m_padAnswers = !(poll.busResult & kBusNoPad);
    // A pad that missed an ACK or its 0x5A sent nothing to trust, nor anything new about why:
    // the bus's counters show it, the pressures and sticks stay as they were.
    if (m_padAnswers && poll.busResult)
        return;
    m_pollsCarryPressure = poll.pressures.has_value();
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
    if ((answer.psxid & 0xf0) != 0x70) {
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
    if (!m_info || !m_padAnswers)
        return kNoPad;
    if (m_info->kind() != PadKind::DualShock2)
        return QStringLiteral("Ez a kontroller nem méri a nyomást.");
    if (!m_info->pressure)
        return QStringLiteral("A nyomásmérés ki van kapcsolva.");
    if (!m_pollsCarryPressure)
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

void TForm3::showMotors(const MotorState& motors)
{
    showMotorControls(motors);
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

void TForm3::CheckBox3Click(bool on)
{
    emit motorsRequested({on, std::uint8_t(TrackBar1->value())});
}

void TForm3::TrackBar1Change(int value)
{
    setChangedText(Label23, QString::number(value));
    emit motorsRequested({CheckBox3->isChecked(), std::uint8_t(value)});
}

void TForm3::Button1Click()
{
    showMotorControls({});
    emit motorsRequested({});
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
    emit motorsRequested({});
}
