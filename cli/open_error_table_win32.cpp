// SPDX-License-Identifier: MIT
#include "open_error_table.h"

namespace
{

// The README's table of Windows error numbers (GetLastError()'s, not errno's: 5 and 21 mean
// other things here than on Linux), its meanings word for word, the remedies worded for a
// console.
constexpr OpenErrorRow kRows[] = {
    {1, "not a serial port: the driver knows no line settings", "pick a serial port"},
    {2, "no such port",
     "check the name (Device Manager, Ports (COM & LPT), lists them); plug the adapter in"},
    {5, "busy or access denied: another program holds the port",
     "close the program that holds it (a serial monitor, a terminal), or replug the adapter"},
    {21, "the device is not ready: it went away (unplugged)", "plug it back in"},
    {22, "the device refuses the command: it went away, or its driver failed",
     "replug the adapter"},
    {31, "the device does not work: its driver reports a failure",
     "replug the adapter; reinstall its vendor's driver"},
    {109, "the device went away (unplugged)", "plug it back in"},
    {123, "not a port name", "give a name such as COM3"},
    {1167, "the device is not connected", "plug the adapter in"},
};

} // namespace

std::span<const OpenErrorRow> openErrorRows()
{
    return kRows;
}

const char* reopenCondition()
{
    // A COM name stays with its adapter.
    return "when the adapter is back";
}
