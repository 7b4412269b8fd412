// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// A user at the X server, through xdotool: what the benchmark does to the tool's windows goes
// through the server as a person's clicks and keys do. Safe from a thread without an event loop.

// Runs xdotool to its end; false when it failed. `firstLine` gets the first line it printed.
bool xdotool(const QStringList& arguments, QString* firstLine = nullptr);
// The id of the visible window titled exactly `title` once it is there; empty when it never is.
QString waitForWindow(const QString& title);
// Clicks at x, y of a window's client area and, with `text`, types it over the box's text.
bool clickAndType(const QString& window, int x, int y, const QString& text = {});
