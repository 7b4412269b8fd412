// SPDX-License-Identifier: MIT
#include "adapter_commands.h"

bool adapterFrameHolds(const AdapterFrame& frame, AdapterAnswer answer)
{
    const AdapterCommandRow* row = adapterCommandRow(frame.command);
    const qsizetype length = frame.payload.size();
    return row && row->answer == answer && length >= row->payloadMin && length <= row->payloadMax;
}
