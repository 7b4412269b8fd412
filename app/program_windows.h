// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

class GuidedTestWiring;
class TForm1;
class TForm2;
class TForm3;

// The program's three windows as start-up makes them and wired together: the connection window,
// the monitor window, hidden, and the pad window, hidden until discovery finds psxpad's own
// adapter. The global references to the first two are set while they live. Nothing is shown:
// whoever made them shows the connection window when it is ready to.
struct ProgramWindows {
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm3> form3;
    // The guided test window's wiring, a child of form2: it opens the window (F4).
    GuidedTestWiring* guided = nullptr;

    ProgramWindows();
    // The global references go first, as the program lets them go before its windows.
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;
};
