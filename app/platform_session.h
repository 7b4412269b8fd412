// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <functional>
#include <memory>

// The pieces of start-up that only a Unix desktop has: a graphical session (X11 or Wayland)
// that may be missing or unreachable, and signals that ask the program to end. Windows always
// has its desktop and ends a GUI program by closing its windows, so there they do nothing.

// Whether the windows have somewhere to be shown; when not, the reason is on stderr.
// displayGiven: -platform or -display was on the command line.
bool windowsCanBeShown(bool displayGiven);

// Lives while the application object is made: a session that cannot be reached then ends the
// program with exit code 1 and a message, instead of the toolkit's abort.
class ApplicationStart
{
public:
    ApplicationStart();
    ~ApplicationStart();
    ApplicationStart(const ApplicationStart&) = delete;
    ApplicationStart& operator=(const ApplicationStart&) = delete;

private:
    struct Guard;
    std::unique_ptr<Guard> m_guard;
};

// Says the program's own text (help, version; a refused command line when refusal) where
// whoever started the program reads it: stdout, or stderr for a refusal. A Windows GUI program
// has no console of its own: started from one (or from psxpad.com, the console launcher), it
// writes into its parent's, unless its output was redirected to a file or a pipe; started from
// Explorer, a shortcut or the Run box, with no console to write into, it shows the text in a
// message box, as Windows' own GUI programs answer /?.
void showCommandLineText(const QString& text, bool refusal);

// Marks the program as running for as long as the returned object lives, so that an installer
// or uninstaller can tell that its files are in use (a named mutex on Windows; nothing
// elsewhere, where running files can be replaced).
std::shared_ptr<void> markRunning();

// Calls `end` from the event loop when the system asks the program to end (SIGTERM, SIGINT,
// SIGHUP); for as long as the returned object lives.
std::unique_ptr<QObject> watchEndRequests(std::function<void()> end);

// Ends the process with `code` once the program's own work is done (its windows closed and its
// port released), where the toolkit's own teardown is known to hang: in Qt 6.4's Wayland plugin
// the display's destructor waits for its event thread, which now and then waits for ever in
// wl_display_read_events for a read no other thread will finish. Returns everywhere else, to
// let the teardown run.
void endBeforeToolkitTeardown(int code);
