// SPDX-License-Identifier: MIT
#pragma once

class AdapterSession;
class SerialLink;

// Before the port closes, however the program ends: the adapter put back as discovery found it,
// both motors off, and its answers awaited for at most their time limit, so that the requests
// have left the line before its queue is discarded. Nothing for an adapter that speaks only the
// poll, or a line already lost; a failing write is no reason to keep the port open.
void leaveAdapterBeforeClose(SerialLink& line, AdapterSession& session);
