// SPDX-License-Identifier: MIT
#pragma once

#include "answer_consumer.h"
#include "button_table.h"

#include <QString>

#include <array>
#include <functional>

class Shape;
class TForm2;
struct ControllerState;

// Puts one decoded answer on the monitor window: the raw bytes, the ID and status, the stick axes
// and the 16 button indicators, and passes it on to whoever listens; then returns the activity
// indicator to neutral.
class ControllerDisplay : public AnswerConsumer
{
public:
    explicit ControllerDisplay(TForm2& form) : m_form(form) {}

    void showAnswer(const ControllerState& state) override;
    void answerDone() override;

    // Once the form's controls exist: finds the button indicators by name and names each in its
    // tool tip after the button it shows.
    void findIndicators();
    // Told every answer after it is shown (the guided test window, through the wiring).
    void setAnswerListener(std::function<void(const ControllerState&)> listener)
    {
        m_listener = std::move(listener);
    }

private:
    TForm2& m_form;
    std::array<Shape*, kPadButtonCount> m_buttonShapes{}; // in the order of the button table
    std::function<void(const ControllerState&)> m_listener;
};
