// SPDX-License-Identifier: MIT
#pragma once

#include "pad_fields.h"

#include <QByteArray>

// A pad's answer as its kind reads it, for psxpad-cli --fields.
//
// Text, within the 80 columns of a line that starts with the time: the kind's key, then its
// fields as KEY=N, then the buttons held by the names the device gives them:
//    negcon  twist=128 i=0 ii=255 l=0  start a
// An ID no row knows shows its ID and data bytes instead of fields; a multitap its four slots'
// kinds. What does not fit ends in "+N", the number of items left out.
QByteArray kindText(const PadReading& reading, int room);
// JSON members, to go into the answer's object: "kind":"negcon","data":[...],
// "fields":{"twist":128,...},"held":["start","a"], and for a multitap "slots":[{...},...]
// with the same members for each slot.
QByteArray kindJson(const PadReading& reading);
