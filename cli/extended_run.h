// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_protocol.h"
#include "answer_printer.h"
#include "cli_options.h"
#include "poll_tally.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class AdapterConversation;

// A run of full polls through psxpad's own adapter, for what the poll alone cannot give: the
// pressures, the motors. Each poll is printed as the plain run prints it, from the 8 bytes the
// poll would have given. The motors stop, and the pad's mode is set back, before the run lets go
// of the port, however it ends (but SIGKILL, after which the adapter's watchdog stops the motors).
class ExtendedRun
{
public:
    using Notes = std::function<void(const QByteArray&)>;

    ExtendedRun(AdapterConversation& adapter, const CliOptions& options, AnswerPrinter& printer,
                Notes notes);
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
    void notePressure(const struct FullPoll& poll);
    void stopMotors();
    void restoreMode();

    AdapterConversation& m_adapter;
    const CliOptions& m_options;
    AnswerPrinter& m_printer;
    Notes m_notes;
    PollTally m_tally;
    std::optional<PadInfo> m_padInfo; // as the adapter last told it
    // The ID of the pad whose answers lacked the pressures, once said; none while they come.
    std::optional<std::uint8_t> m_toldWithoutPressure;
    bool m_polled = false;
    bool m_motorsSet = false;
    std::optional<std::pair<PadMode, bool>>
        m_modeBefore;           // as the adapter applied it before the run
    bool m_settingsDue = false; // the port reopened: the settings go again once it is found
    QMetaObject::Connection m_lossWatch;
};
