// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <functional>

class QMessageBox;

// The application's default error report: every error that reaches a handler's boundary ends up
// here. OK returns to the event loop; Cancel, Escape or closing the box end the program with exit
// code 1.
namespace ErrorReport
{

inline constexpr int kKilledExitCode = 1;

// The box's text for an error message, line breaks CR LF.
QString text(const QString& message);
// The executable's file name without extension.
QString title();

// Shows the report and waits for it. An error raised while a report is already open is dropped:
// a failing poll timer must not stack boxes.
void show(const QString& message);
// For a condition that lasts, such as a lost device: raised while another report is open, it is
// shown once that report closes with OK, provided stillHolds() then. The newest one is kept.
void showWhenFree(const QString& message, std::function<bool()> stillHolds);
bool isOpen();

// The program is on its way out: nothing more is reported, and a report that is still open no
// longer decides how the program ends.
void closeDown();

// Tests step in here to answer the box; the box is fully built when the hook runs, and is then
// executed as usual.
void setBoxHook(std::function<void(QMessageBox&)> hook);

} // namespace ErrorReport

// Runs one handler; an error it raises goes to the report instead of through the event loop, which
// cannot carry exceptions.
template <class Handler> void guarded(Handler&& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        ErrorReport::show(QString::fromUtf8(error.what()));
    }
}
