#pragma once

#include <QByteArray>

// The k-th of a sequence of 8-byte answers in which every button bit and every axis keeps
// changing, so that each new report repaints shapes in the other colour.
QByteArray variedReport(int k);

// A controller at rest: analog mode, no button pressed, both sticks centred.
QByteArray restReport();
