// SPDX-License-Identifier: MIT
#include "program_windows.h"

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "guided_test_wiring.h"
#include "pad_window_wiring.h"

ProgramWindows::ProgramWindows()
{
    form1 = std::make_unique<TForm1>();
    Form1 = form1.get();
    form2 = std::make_unique<TForm2>();
    Form2 = form2.get();
    form3 = std::make_unique<TForm3>();
    guided = &wireGuidedTest(*form1, *form2);
    wirePadWindow(*form1, *form2, *form3);
}

ProgramWindows::~ProgramWindows()
{
    Form2 = nullptr;
    Form1 = nullptr;
    form3.reset();
    form2.reset();
    form1.reset();
}
