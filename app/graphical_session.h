// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Whether the window toolkit has somewhere to draw: a display of an X11 or Wayland session, or
// a platform chosen explicitly (on the command line or in QT_QPA_PLATFORM). Without one the
// toolkit aborts the program with a message meant for its own developers.
bool graphicalSessionAvailable(bool displayGiven);

inline constexpr const char* kNoGraphicalSession =
    "psxpad: needs a graphical session (X11 or Wayland), but neither DISPLAY nor "
    "WAYLAND_DISPLAY is set.\n"
    "Start it from a desktop session, or choose a platform with -platform.\n";

// What the program says when the display named could not be reached; named lists the
// environment's choices ("DISPLAY=:77"), empty when they came from the command line.
QString graphicalSessionUnreachableText(const QString& named);

// While it lives, a fatal error of the toolkit (a display that no server answers, a Wayland
// socket that no compositor serves) ends the program with exit code 1 and the program's own
// message alone, instead of aborting it after the toolkit's lines. What else the toolkit says
// meanwhile is held back and said when the guard ends. Made around the construction of the
// application object, where nothing is there yet to be unwound.
class ToolkitStartGuard
{
public:
    ToolkitStartGuard();
    ~ToolkitStartGuard();
    ToolkitStartGuard(const ToolkitStartGuard&) = delete;
    ToolkitStartGuard& operator=(const ToolkitStartGuard&) = delete;
};
