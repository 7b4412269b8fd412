// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_protocol.h"

// Whoever shows what psxpad's own adapter tells beyond the poll's answer. Nothing calls it for
// an adapter that speaks only the poll.
class AdapterConsumer
{
public:
    virtual ~AdapterConsumer() = default;
    // Discovery after an open found the extended commands.
    virtual void adapterFound(const AdapterSignature& signature) = 0;
    virtual void showPadInfo(const PadInfo& info) = 0;
    // Runs after the poll's own eight bytes have been shown.
    virtual void showFullPoll(const FullPoll& poll) = 0;
    virtual void showMotors(const MotorState& motors) = 0;
    // A slot's poll (version 4), after showFullPoll() when it is the slot polled; and a tap
    // poll's answer, the multitap's long answer when there is one.
    virtual void showSlotPoll(int /*slot*/, const FullPoll& /*poll*/) {}
    virtual void showTapPoll(const FullPoll& /*poll*/) {}
    virtual void showCounters(const BusCounters& counters) = 0;
    // The port went away: nothing known about the pad holds any more, and the motors are off.
    virtual void adapterGone() = 0;
    // Every request's end, after its answer has been shown (or not, when it is missing): the
    // full polls, the session's own requests and those sent with AdapterSession::send().
    virtual void requestDone(const AdapterExchange& /*exchange*/) {}
    // The session wrote the asked motors again, since the adapter had stopped them (the pad
    // came back, or the watchdog ran out between two requests).
    virtual void motorsResent(const MotorState& /*motors*/) {}
};
