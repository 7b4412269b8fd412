// SPDX-License-Identifier: MIT
#include "board_at_work.h"

#include "line_speed.h"
#include "monotonic_clock.h"
#include "multitap_model.h"
#include "pad_options.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace
{

// How long the loop waits for input once simulated time has caught up. Short enough that a byte
// from the port reaches the board well within a byte time of the line.
constexpr timespec kIdleWait{0, 250000};
// One run of the board covers at most this much simulated time, so that a board that has fallen
// behind still reads its port and keys while catching up.
constexpr double kRunSliceUs = 2000;
constexpr qint64 kWatchIntervalUs = 150000;
// A board this far behind real time when it sends a byte (its process was not scheduled, the
// machine is busy) says so: its answers are that late, which no firmware or host caused.
constexpr std::int64_t kLateNoteUs = 10000;

constexpr char kKeyUnplug = 'p';
constexpr char kKeyResetPad = 'm';
constexpr char kKeyAnalogButton = 'z';
// A to D: a multitap's slots, unplugged and plugged in again.
constexpr char kKeyFirstSlot = 'A';

// The pressure that buttons pressed by key read with: from the lightest touch that counts as a
// press to fully down.
struct PressureKey {
    char key;
    std::uint8_t level;
};
constexpr PressureKey kPressureKeys[] = {{'3', 0x01}, {'4', 0x40}, {'5', 0x80}, {'6', 0xff}};

} // namespace

BoardAtWork::BoardAtWork(AvrBoard& board, PadModel& pad, PtyPair& pair, SignalPipe& endings)
    : m_board(board), m_pad(pad), m_pair(pair), m_endings(endings), m_keyFd(STDIN_FILENO),
      m_initialReport(pad.report()), m_clock(PacedClock::kDefaultMaxLagUs, board.frequency()),
      m_lastAnalogue(pad.analogue()), m_lastPressure(pad.pressureMode()),
      m_lastConnected(pad.connected())
{
    m_pad.onMotorsChanged = [this] {
        reportMotors();
    };
    m_board.onByteFromBoard = [this](std::uint8_t byte, std::uint64_t) {
        onByteFromBoard(byte);
    };
    // Looked at from the poll loop below: there is no Qt event loop to run a timer.
    m_watcher.watch(m_pair.devicePath(), m_pair.deviceFd(), 0);
    QObject::connect(&m_watcher, &ClientWatcher::clientChanged, &m_watcher,
                     [this](bool open, qint64 pid) { onClientChanged(open, pid); });
}

int BoardAtWork::run()
{
    m_clock.start(monotonicUs(), m_board.cycle());
    for (;;) {
        // A process not scheduled for a while finds its board behind before it runs: a request
        // that came meanwhile is read only now, and answered late, though no byte is late
        // after it.
        noteLateness();
        const std::uint64_t target = m_clock.targetCycle(monotonicUs(), m_board.cycle());
        const std::uint64_t sliceEnd = m_board.cycle() + m_board.usToCycles(kRunSliceUs);
        if (!m_board.runUntil(std::min(target, sliceEnd))) {
            std::fprintf(stderr, "psxpad-adapter-sim: %s\n", qPrintable(m_board.stopReason()));
            return 1;
        }
        reportPadChanges();

        pollfd fds[3] = {
            {m_pair.masterFd(), short(POLLIN | (m_toPort.isEmpty() ? 0 : POLLOUT)), 0},
            {m_endings.readFd(), POLLIN, 0},
            {m_keyFd, POLLIN, 0},
        };
        const bool caughtUp =
            m_board.cycle() >= m_clock.targetCycle(monotonicUs(), m_board.cycle());
        const timespec none{0, 0};
        if (::ppoll(fds, 3, caughtUp ? &kIdleWait : &none, nullptr) < 0 && errno != EINTR)
            return 1;
        if ((fds[1].revents & POLLIN) && m_endings.takeArrived())
            return 0;
        if (fds[0].revents & POLLIN)
            readPort();
        if (fds[0].revents & POLLOUT)
            flushToPort();
        if (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) {
            if (!readKeys())
                return 0;
        }
        if (monotonicUs() >= m_nextWatchUs) {
            m_nextWatchUs = monotonicUs() + kWatchIntervalUs;
            m_watcher.check();
        }
    }
}

void BoardAtWork::noteLateness()
{
    const std::int64_t behindUs = m_clock.behindUs(monotonicUs(), m_board.cycle());
    if (behindUs >= kLateNoteUs && !m_late) {
        std::fprintf(stderr, "board behind the wall clock by %lld ms: its bytes go out late\n",
                     static_cast<long long>(behindUs / 1000));
        std::fflush(stderr);
    }
    m_late = behindUs >= kLateNoteUs;
}

void BoardAtWork::onByteFromBoard(std::uint8_t byte)
{
    noteLateness();
    const QByteArray sent(1, char(byte));
    m_toPort.append(m_board.hasBootLoader() ? reframe(sent, m_board.uartBaud(), hostBaud()) : sent);
    flushToPort();
}

double BoardAtWork::hostBaud() const
{
    termios settings{};
    if (::tcgetattr(m_pair.deviceFd(), &settings) != 0)
        return 0;
    return termiosBaud(::cfgetospeed(&settings));
}

void BoardAtWork::flushToPort()
{
    while (!m_toPort.isEmpty()) {
        const ssize_t n = ::write(m_pair.masterFd(), m_toPort.constData(), size_t(m_toPort.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Full for now: the poll loop waits for room. Anything else cannot be helped.
            if (errno != EAGAIN)
                m_toPort.clear();
            return;
        }
        m_toPort.remove(0, n);
    }
}

void BoardAtWork::readPort()
{
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(m_pair.masterFd(), buffer, sizeof buffer);
        if (n <= 0)
            return;
        QByteArray bytes(buffer, int(n));
        // A board with a boot loader is reached at two rates, the boot loader's and the
        // firmware's: what the chip reads depends on the one the host's program has set.
        if (m_board.hasBootLoader())
            bytes = reframe(bytes, hostBaud(), m_board.uartBaud());
        for (const char byte : bytes)
            m_board.sendToBoard(std::uint8_t(byte));
    }
}

bool BoardAtWork::readKeys()
{
    char buffer[64];
    const ssize_t n = ::read(m_keyFd, buffer, sizeof buffer);
    if (n <= 0) {
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return true;
        // Input has ended (no terminal, or a pipe closed): the pad keeps its state.
        m_keyFd = -1;
        return true;
    }
    QByteArray report = m_pad.report();
    bool changed = false;
    for (const QByteArray& key : m_keys.feed(QByteArray(buffer, int(n)))) {
        if (applyAdapterKey(key))
            continue;
        const KeyEffect effect = applyKey(report, key, m_initialReport);
        if (effect == KeyEffect::Quit)
            return false;
        changed = changed || effect == KeyEffect::Changed;
    }
    if (changed) {
        m_pad.setReport(report);
        std::fprintf(stderr, "%s\n", qPrintable(statusLine(m_pad.report())));
        std::fflush(stderr);
    }
    return true;
}

bool BoardAtWork::applyAdapterKey(const QByteArray& key)
{
    if (key.size() != 1)
        return false;
    if (key[0] == kKeyUnplug) {
        const bool plugging = !m_pad.connected();
        if (plugging && m_replugKind)
            m_pad.setKind(*m_replugKind);
        m_pad.setConnected(plugging);
        reportPadChanges();
        return true;
    }
    if (key[0] >= kKeyFirstSlot && key[0] < kKeyFirstSlot + MultitapModel::kSlots &&
        m_pad.multitap())
        return toggleSlot(key[0] - kKeyFirstSlot);
    if (key[0] == kKeyAnalogButton) {
        if (!m_pad.pressAnalogButton()) {
            std::fprintf(stderr, "analog button: no change (%s)\n",
                         !m_pad.connected()                      ? "no pad"
                         : padKindRow(m_pad.kind()).configurable ? "mode locked"
                         : m_pad.kind() == PadKind::Digital      ? "a digital pad"
                                                                 : padKindRow(m_pad.kind()).name);
            std::fflush(stderr);
        }
        reportPadChanges();
        return true;
    }
    for (const PressureKey& entry : kPressureKeys) {
        if (key[0] == entry.key) {
            m_pad.setPressedLevel(entry.level);
            std::fprintf(stderr, "pressed buttons read pressure %d\n", entry.level);
            std::fflush(stderr);
            return true;
        }
    }
    if (key[0] == kKeyResetPad) {
        m_pad.resetToDigital();
        std::fprintf(stderr, "pad reset to digital\n");
        std::fflush(stderr);
        reportPadChanges();
        return true;
    }
    return false;
}

bool BoardAtWork::toggleSlot(int slot)
{
    MultitapModel& multitap = *m_pad.multitap();
    PadModel* pad = multitap.pad(slot);
    const char letter = char(kKeyFirstSlot + slot);
    if (pad && pad->connected()) {
        pad->setConnected(false);
        std::fprintf(stderr, "slot %c: pad unplugged\n", letter);
    } else {
        if (!pad) {
            multitap.setPad(slot, std::make_unique<PadModel>(m_initialReport));
            pad = multitap.pad(slot);
        }
        if (m_replugKind)
            pad->setKind(*m_replugKind);
        pad->setConnected(true);
        std::fprintf(stderr, "slot %c: %s plugged in\n", letter, padKindRow(pad->kind()).key);
    }
    std::fflush(stderr);
    return true;
}

void BoardAtWork::reportPadChanges()
{
    if (m_pad.connected() != m_lastConnected) {
        m_lastConnected = m_pad.connected();
        std::fprintf(stderr, m_lastConnected ? "pad plugged in\n" : "pad unplugged\n");
        std::fflush(stderr);
    }
    if (m_pad.analogue() != m_lastAnalogue) {
        m_lastAnalogue = m_pad.analogue();
        std::fprintf(stderr, m_lastAnalogue ? "pad analogue\n" : "pad digital\n");
        std::fflush(stderr);
    }
    if (m_pad.pressureMode() != m_lastPressure) {
        m_lastPressure = m_pad.pressureMode();
        std::fprintf(stderr, m_lastPressure ? "pad pressure on\n" : "pad pressure off\n");
        std::fflush(stderr);
    }
}

void BoardAtWork::reportMotors()
{
    std::fprintf(stderr, "%s\n", qPrintable(motorLine(m_pad.motorSmall(), m_pad.motorLarge())));
    std::fflush(stderr);
}

void BoardAtWork::onClientChanged(bool open, qint64 pid)
{
    if (!open)
        m_pair.discardUnread();
    std::fprintf(stderr, "%s\n", qPrintable(clientNote(open, pid)));
    if (open && m_board.hasBootLoader()) {
        // Opening the port raises DTR, which resets an Arduino into its boot loader.
        m_board.resetFromPin();
        m_toPort.clear();
        std::fprintf(stderr, "board reset: the boot loader waits\n");
    }
    std::fflush(stderr);
}
