// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_protocol.h"
#include "pad_fields.h"
#include "pad_kind_watch.h"
#include "pressure_ranges.h"
#include "stick_outline.h"
#include "stick_stats.h"
#include "ui_Unit3.h"

#include <QWidget>

#include <QList>
#include <QPoint>

#include <array>
#include <optional>
#include <vector>

class KindPanel;
class MouseTrailPanel;
class PressureBar;

// The pad window, shown beside the monitor window when the adapter speaks the extended
// commands: the pad's kind and settings, the 12 pressures, the motors, the sticks and the bus's
// counters, or in place of the pressures and motors the panel of a kind's own parts (a steering
// gauge, a mouse's trail ...), as the kind's row lists them; each panel shows what the window
// gives it. The window keeps
// what the pad said and decides what each panel shows; it asks for changes through its signals
// and reads no bytes itself.
class TForm3 : public QWidget, public Ui::TForm3
{
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    void showSignature(const AdapterSignature& signature);
    // The kind, the mode and pressure as the pad answered; greys the pressures out, with the
    // reason, when the pad gives none.
    void showPadInfo(const PadInfo& info);
    // The pressures with their bands and ranges, and the sticks.
    void showFullPoll(const FullPoll& poll);
    // The adapter's answer: what is set now.
    void showMotors(const MotorState& motors);
    // The adapter stopped both motors without being asked, as it does when an exchange finds no
    // pad; where they were asked to run, the controls say so.
    void showMotorsStopped();
    // The asked motors were written again, since the adapter had stopped them (the pad came
    // back, or no request reached it for longer than its watchdog allows).
    void showMotorsResent();
    void showCounters(const BusCounters& counters);
    // A bus capture is under way: "Rögzítés…" waits for it.
    void showCapturing(bool capturing) { busPanel->setCapturing(capturing); }
    // After a loss, or before the first answer: no pad, nothing to change.
    void showNoPad();
    // The port went away: no pad, and the motors off.
    void showAdapterGone();
    // A multitap's slot selector, shown only while one answers: which slots hold a pad, and
    // the one whose pad the window shows.
    // The mode and the motors go to slot A, the slot polled: with another slot's pad shown
    // they are greyed out and say so.
    void showSlots(bool shown, std::uint8_t holding, int chosen);
    // A new connection: both motors off, and the ranges and the sticks' figures start from it.
    // Closing the window and bringing it back keeps them.
    void startConnection();

    // The lightest and hardest presses, and the bands, start again.
    void resetPressureRanges();
    const PressureRanges& pressureRanges() const { return m_ranges; }
    // The bar of a button, in the order the pad sends their pressures.
    PressureBar* pressureBar(PressureButton button) const { return pressurePanel->bar(button); }
    // Why the pressures are greyed out; empty while they are live.
    QString pressureReason() const;
    QString stickReason() const { return stickPanel->reason(); }
    // Why the motors are not as they were last asked; empty while they are.
    QString motorNote() const { return motorPanel->note(); }
    // The sticks' figures and outlines start again.
    void resetSticks();
    const StickStats& stickStats() const { return m_sticks; }

    static QString kindText(PadKind kind);
    // The kind the panels are chosen by: the pad's, or what its answers so far tell of it.
    PadKind shownKind() const;
    // The kind whose row lists the panels shown.
    PadKind panelKind() const;
    // The window's panel of that part of a kind.
    QWidget* panel(PadPanel part) const;
    // The panel of a kind's own part; nullptr for the form's.
    KindPanel* kindPanel(PadPanel part) const;
    // The mouse's trail starts again from 0, 0.
    void clearMouseTrail();

signals:
    void modeRequested(PadMode mode, bool pressure);
    // From the small motor's box, the large motor's slider and "Stop"; closing asks for both off.
    void motorsRequested(MotorState motors);
    void countersResetRequested();
    // The slot selector: the pad of that slot is to be shown from its next answer.
    void slotChosen(int slot);
    // "Rögzítés…": the capture's dump file, the table beside it.
    void captureRequested(const QString& vcdPath);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void analogChosen(bool analog);
    void lockClicked(bool on);
    void pressureClicked(bool on);
    void stopClicked();
    void requestMode(PadMode mode, bool pressure);
    // The pad as its latest trusted answer has it.
    PadInfo padNow() const;
    bool padAnswers() const { return m_padId != 0xff; }
    // The mode the pad answers in, with the adapter's lock where the pad is analog.
    PadMode modeNow() const;
    bool padTakesSettings() const;
    void showKind();
    void showPanels(PadKind kind);
    void showSettings();
    void showPressureState();
    void askMotors(MotorState motors);
    void showMotorNote(const QString& why);
    void showSticks(const FullPoll& poll);
    void showKindParts(const FullPoll& poll);
    // After an answer was added, or with none after a reset.
    void showStickStats(const ControllerState* answer);

    PressureRanges m_ranges;
    StickStats m_sticks;
    StickOutline m_leftOutline{Stick::Left};
    StickOutline m_rightOutline{Stick::Right};
    std::optional<PadInfo> m_info; // the pad's latest answer; none after a loss
    // The ID of the latest answer that can be trusted: a damaged one does not change it.
    std::uint8_t m_padId = 0xff;
    bool m_otherSlotShown = false; // a multitap's slot B, C or D, whose settings this is not
    QString m_damage;              // why the latest poll cannot be trusted; empty when it can
    MotorState m_askedMotors;      // what the controls last asked for
    PadKindWatch m_kindWatch;
    MouseTrail m_mouse;
    QList<QPoint> m_mouseTrail; // the summed positions, oldest first
    struct PartPanel {
        PadPanel part;
        QWidget* panel;
    };
    std::vector<PartPanel> m_panels;
    MouseTrailPanel* m_mousePanel = nullptr;
};
