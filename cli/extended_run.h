// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_protocol.h"
#include "answer_format.h"
#include "poll_tally.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class AdapterConversation;
class StickStats;

// A run of full polls through psxpad's own adapter, for what the poll alone cannot give: the
// pressures, the motors. Each poll is printed as the plain run prints it, from the 8 bytes the
// poll would have given. The motors stop, and the pad's mode is set back, before the run lets go
// of the port, however it ends (but SIGKILL, after which the adapter's watchdog stops the motors).
class ExtendedRun
{
public:
    struct Settings {
        QString port;
        int intervalMs = 200;
        qint64 count = 0; // 0: until stopped
        bool json = false;
        bool changesOnly = false;
        PressedBit pressed = PressedBit::Low;
        bool pressure = false;
        std::optional<MotorState> motors;
        StickStats* sticks = nullptr; // fed every answer when set
    };
    using Output = std::function<bool(const QByteArray&)>;
    using Notes = std::function<void(const QByteArray&)>;

    ExtendedRun(AdapterConversation& adapter, const Settings& settings, Output output, Notes notes);
    ~ExtendedRun();
    ExtendedRun(const ExtendedRun&) = delete;
    ExtendedRun& operator=(const ExtendedRun&) = delete;

    // Discovery, the settings, then the polls. Returns the exit code; the port is left open.
    int run();
    const PollTally& tally() const { return m_tally; }
    // The adapter was found and set, and the polls began: the tally has something to say.
    bool polled() const { return m_polled; }

private:
    bool applySettings();
    void pollOnce();
    void show(const struct FullPoll& poll, qint64 atNs);
    void stopMotors();
    void restoreMode();

    AdapterConversation& m_adapter;
    Settings m_settings;
    Output m_output;
    Notes m_notes;
    PollTally m_tally;
    std::optional<QByteArray> m_previous;
    bool m_outputClosed = false;
    bool m_polled = false;
    bool m_motorsSet = false;
    std::optional<std::pair<PadMode, bool>>
        m_modeBefore;           // as the adapter applied it before the run
    bool m_settingsDue = false; // the port reopened: the settings go again once it is found
    QMetaObject::Connection m_lossWatch;
};
