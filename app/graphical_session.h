// SPDX-License-Identifier: MIT
#pragma once

// Whether the window toolkit has somewhere to draw: a display of an X11 or Wayland session, or
// a platform chosen explicitly (on the command line or in QT_QPA_PLATFORM). Without one the
// toolkit aborts the program with a message meant for its own developers.
bool graphicalSessionAvailable(bool displayGiven);

inline constexpr const char* kNoGraphicalSession =
    "psxpad: needs a graphical session (X11 or Wayland), but neither DISPLAY nor "
    "WAYLAND_DISPLAY is set.\n"
    "Start it from a desktop session, or choose a platform with -platform.\n";

inline constexpr const char* kGraphicalSessionUnreachable =
    "psxpad: needs a graphical session (X11 or Wayland), and the one named could not be "
    "reached.\n";

// While it lives, a fatal error of the toolkit (a display that no server answers) ends the
// program with exit code 1 and says so, instead of aborting it. Made around the construction of
// the application object, where nothing is there yet to be unwound.
class ToolkitStartGuard
{
public:
    ToolkitStartGuard();
    ~ToolkitStartGuard();
    ToolkitStartGuard(const ToolkitStartGuard&) = delete;
    ToolkitStartGuard& operator=(const ToolkitStartGuard&) = delete;
};
