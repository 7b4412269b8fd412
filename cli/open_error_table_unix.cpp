// SPDX-License-Identifier: MIT
#include "open_error_table.h"

namespace
{

// The README's table of error numbers: its meanings word for word (without the README's code
// marks), the remedies worded for a terminal.
constexpr OpenErrorRow kRows[] = {
    {2, "no such port", "check the name (ls /dev/ttyUSB* /dev/ttyACM*); plug the adapter in"},
    {5, "the device went away (unplugged)", "plug it back in"},
    {6, "no such device: the name is there, the hardware behind it is not",
     "replug the adapter, or pick another port"},
    {13, "permission denied",
     "join the dialout group (sudo usermod -aG dialout \"$USER\") and log in again"},
    {16, "busy: another program holds the port",
     "fuser -v PORT names it; close it, or stop ModemManager probing a new /dev/ttyACM0"},
    {21, "the name is a folder", "name the device, not its folder"},
    {22,
     "not a serial device (a file, /dev/null, /dev/ptmx or another pseudo-terminal's "
     "controller side)",
     "pick a serial port"},
    {25,
     "not a serial device (a file, /dev/null, /dev/ptmx or another pseudo-terminal's "
     "controller side)",
     "pick a serial port"},
    {36, "name too long", "give a shorter path"},
};

} // namespace

std::span<const OpenErrorRow> openErrorRows()
{
    return kRows;
}

const char* reopenCondition()
{
    // A name that stayed in place may lead to another program's terminal by now.
    return "once its name is made anew";
}
