// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_protocol.h"

// What the windows are told, passed on to the guided test window while it is open: a line each
// where the monitor and the pad window take it.
void tapSeedAnswer(const ControllerState& answer);
void tapFullPoll(const FullPoll& poll);
void tapMotors(const MotorState& motors);
void tapPadInfo(const PadInfo& info);
void tapAdapter(const AdapterSignature& signature);
void tapExchange(const AdapterExchange& exchange);
void tapAdapterGone();
