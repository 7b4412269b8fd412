// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_consumer.h"

#include <QObject>

// What psxpad's own adapter tells beyond the poll's answer, passed on as signals for whoever
// shows it; the program's start-up connects them to the pad window. The signals are emitted
// while the session takes the answer in, in the order it reports them.
class AdapterView : public QObject, public AdapterConsumer
{
    Q_OBJECT
public:
    using QObject::QObject;

    void adapterFound(const AdapterSignature& signature) override;
    void showPadInfo(const PadInfo& info) override;
    void showFullPoll(const FullPoll& poll) override;
    void showMotors(const MotorState& motors) override;
    void showSlotPoll(int slot, const FullPoll& poll) override;
    void showTapPoll(const FullPoll& poll) override;
    void showCounters(const BusCounters& counters) override;
    void adapterGone() override;
    void requestDone(const AdapterExchange& exchange) override;
    void motorsResent(const MotorState& motors) override;

signals:
    // Discovery after an open found the extended commands.
    void found(const AdapterSignature& signature);
    void padInfoArrived(const PadInfo& info);
    void fullPollArrived(const FullPoll& poll);
    void motorsArrived(const MotorState& motors);
    // A multitap's slot answered its poll; the tap poll's answer (version 4).
    void slotPollArrived(int slot, const FullPoll& poll);
    void tapPollArrived(const FullPoll& poll);
    void countersArrived(const BusCounters& counters);
    // Any request of the session answered, or given up on.
    void exchangeDone(const AdapterExchange& exchange);
    // The port went away: nothing known about the pad holds any more, and the motors are off.
    void gone();
    void motorsWrittenAgain(const MotorState& motors);
};
