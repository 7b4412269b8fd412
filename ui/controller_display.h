// SPDX-License-Identifier: MIT
#pragma once

#include "answer_consumer.h"
#include "button_table.h"

#include <QString>

#include <array>

class Shape;
class TForm2;
struct ControllerState;

// Puts one decoded answer on the monitor window: the raw bytes, the ID and status, the stick axes
// and the 16 button indicators; then returns the activity indicator to neutral.
class ControllerDisplay : public AnswerConsumer
{
public:
    explicit ControllerDisplay(TForm2& form) : m_form(form) {}

    void showAnswer(const ControllerState& state) override;
    void answerDone() override;

    // The answer as decimal bytes joined by ",", e.g. "115,90,255,255,128,128,128,128".
    static QString answerText(const ControllerState& state);

private:
    // The indicators in the order of the button table, found by name on first use: the form's
    // controls do not exist yet when the display is made.
    const std::array<Shape*, padButtonCount>& buttonShapes();

    TForm2& m_form;
    std::array<Shape*, padButtonCount> m_buttonShapes{};
};
