// SPDX-License-Identifier: MIT
#include "adapter_view.h"

void AdapterView::adapterFound(const AdapterSignature& signature)
{
    emit found(signature);
}

void AdapterView::showPadInfo(const PadInfo& info)
{
    emit padInfoArrived(info);
}

void AdapterView::showFullPoll(const FullPoll& poll)
{
    emit fullPollArrived(poll);
}

void AdapterView::showMotors(const MotorState& motors)
{
    emit motorsArrived(motors);
}

void AdapterView::showCounters(const BusCounters& counters)
{
    emit countersArrived(counters);
}

void AdapterView::requestDone(const AdapterExchange& exchange)
{
    emit exchangeDone(exchange);
}

void AdapterView::adapterGone()
{
    emit gone();
}

void AdapterView::motorsResent(const MotorState& motors)
{
    emit motorsWrittenAgain(motors);
}

void AdapterView::showSlotPoll(int slot, const FullPoll& poll)
{
    emit slotPollArrived(slot, poll);
}

void AdapterView::showTapPoll(const FullPoll& poll)
{
    emit tapPollArrived(poll);
}
