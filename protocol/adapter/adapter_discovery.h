// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_frame_reader.h"
#include "adapter_protocol.h"

#include <QByteArray>

#include <optional>

// Whether the adapter behind a newly opened port speaks the extended commands. The caller owns
// the line and the clock: it says when the port opened, passes every byte it receives and the
// time as a monotonic count of milliseconds, and asks, whenever nothing of its own is under way
// on the line, whether a request is due. Nothing here waits, so discovery never holds back a
// poll; and it never asks for the line while a poll's answer is outstanding.
class AdapterDiscovery
{
public:
    enum class Result { Unknown, Extended, SeedOnly };

    // The adapter's settling time after the open, before the first hello.
    static constexpr int kSettleMs = 200;

    // Starts again from nothing: every open, a reopen after a loss included.
    void portOpened(qint64 nowMs);
    void portClosed();

    // The hello to write now, or nothing. lineFree: no answer of the caller's own is awaited.
    // Once it is written the answer's time limit runs from nowMs.
    QByteArray requestDue(qint64 nowMs, bool lineFree);

    // Everything the line delivered, poll answers and noise included: only a hello frame counts.
    void received(const QByteArray& bytes, qint64 nowMs);

    // Lets the time limits run out when nothing arrives; requestDue() and received() do the same.
    void advance(qint64 nowMs);

    Result result() const { return verdict; }
    std::optional<AdapterSignature> signature() const { return found; }
    // When the next thing happens if nothing arrives: a hello falls due or a time limit ends.
    // Nothing once the result is known or the port is closed.
    std::optional<qint64> nextEventMs() const;
    // How many hellos went out since the open.
    int hellosSent() const { return sent; }

private:
    enum class Stage { Closed, Settling, AwaitFirst, WaitRetry, AwaitSecond, Done };

    Stage stage = Stage::Closed;
    Result verdict = Result::Unknown;
    std::optional<AdapterSignature> found;
    qint64 openedAt = 0;
    qint64 sentAt = 0;
    int sent = 0;
    AdapterFrameReader reader;
};
