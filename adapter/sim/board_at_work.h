// SPDX-License-Identifier: MIT
#pragma once

#include "avr_board.h"
#include "client_watcher.h"
#include "key_map.h"
#include "paced_clock.h"
#include "pad_model.h"
#include "pty_pair.h"
#include "signal_pipe.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// The simulated adapter at work: the board paced to the wall clock, its UART0 bridged to the
// controller side of a pseudo-terminal, keys from stdin changing the pad, signals ending it.
// Everything runs on one thread, in one poll loop, so the pad model needs no locks.
class BoardAtWork
{
public:
    BoardAtWork(AvrBoard& board, PadModel& pad, PtyPair& pair, SignalPipe& endings);

    // Returns the exit code: 0 on Ctrl-D or a signal, 1 when the firmware stops.
    int run();
    void setReplugKind(std::optional<PadKind> kind) { m_replugKind = kind; }

private:
    void onByteFromBoard(std::uint8_t byte);
    // Says once per stretch that the board is behind the wall clock: what it answers then goes
    // out late through no fault of the firmware's or the host's.
    void noteLateness();
    double hostBaud() const;
    void flushToPort();
    void readPort();
    bool readKeys();
    bool applyAdapterKey(const QByteArray& key);
    void onClientChanged(bool open, qint64 pid);
    void reportPadChanges();
    void reportMotors();

    AvrBoard& m_board;
    PadModel& m_pad;
    PtyPair& m_pair;
    SignalPipe& m_endings;
    int m_keyFd;
    KeyDecoder m_keys;
    QByteArray m_initialReport;
    QByteArray m_toPort;
    PacedClock m_clock;
    ClientWatcher m_watcher;
    qint64 m_nextWatchUs = 0;
    bool m_late = false; // the board is behind the wall clock; said once per stretch
    bool m_lastAnalogue = false;
    bool m_lastPressure = false;
    bool m_lastConnected = true;
    std::optional<PadKind> m_replugKind;
    // A multitap's slot, A to D, by its key: unplugged, or plugged in again (a new pad into an
    // empty one).
    bool toggleSlot(int slot);
};
