// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class TForm1;
class TForm2;
class TForm3;

// The monitor window's key that brings the pad window up, and its tooltip naming it.
inline constexpr auto kPadWindowKey = Qt::Key_F3;
inline const QString kPadWindowKeyTip =
    QStringLiteral("F3: a DualShock 2 ablak (nyomás, motorok, karok, busz) megnyitása");

// The pad window joined to the others. What psxpad's own adapter tells goes onto it, and it
// opens beside the monitor window the first time discovery finds the adapter while the monitor
// window is up; its requests go to the connection window's adapter session; the monitor
// window's key brings it up again once closed; the exit procedure closes it.
void wirePadWindow(TForm1& form1, TForm2& form2, TForm3& form3);
