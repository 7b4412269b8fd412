// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class QApplication;
class TForm1;

// The program's start-up: the connection window first, which makes it the main window, then the
// monitor window, hidden; then the event loop, until the main window closes. beforeLoop sees the
// main window just before it is shown.
int runStartUp(QApplication& app, const std::function<void(TForm1&)>& beforeLoop = {});
