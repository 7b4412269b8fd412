// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_consumer.h"

#include <QString>

class TForm1;
class TForm3;

// Puts what psxpad's own adapter tells on the pad window, which opens beside the monitor window
// the first time discovery finds the adapter while the monitor window is up.
class AdapterView : public AdapterConsumer
{
public:
    void adapterFound(const AdapterSignature& signature) override;
    void showPadInfo(const PadInfo& info) override;
    void showFullPoll(const FullPoll& poll) override;
    void showMotors(const MotorState& motors) override;
    void showCounters(const BusCounters& counters) override;
    void adapterGone() override;
    void requestDone(const AdapterExchange& exchange) override;
    void motorsResent(const MotorState& motors) override;
};

// The monitor window's key that brings the pad window up, and its tooltip naming it.
inline constexpr auto kPadWindowKey = Qt::Key_F3;
inline const QString kPadWindowKeyTip =
    QStringLiteral("F3: a DualShock 2 ablak (nyomás, motorok, karok, busz) megnyitása");

// With psxpad's own adapter: the pad window, closed or behind another, opens or comes to the
// front, placed as when it first opened. Returns whether there is one to bring up.
bool bringUpPadWindow();

// The pad window's requests go to the connection window's adapter session.
void connectPadWindow(TForm1& form1, TForm3& form3);

// Before the port closes, however the program ends: the adapter put back as discovery found it,
// both motors off, and its answers awaited for at most their time limit, so that the requests
// have left the line before its queue is discarded. Nothing for an adapter that speaks only the
// poll, or a line already lost; a failing write is no reason to keep the port open.
void leaveAdapterBeforeClose(TForm1& form1);

// The monotonic clock the adapter session runs on.
qint64 sessionNowMs();
