// SPDX-License-Identifier: MIT
#pragma once

class TForm1;
class TForm2;

// The guided test window joined to the others: it is told what the adapter reports while it is
// open, the monitor window's key opens it, and the exit procedure closes it.
void wireGuidedTest(TForm1& form1, TForm2& form2);
