// SPDX-License-Identifier: MIT
#pragma once

struct ControllerState;

// Whoever puts a recognised answer on screen. showAnswer runs while the accumulator still
// holds the answer; answerDone runs right after it has been emptied.
class AnswerConsumer
{
public:
    virtual ~AnswerConsumer() = default;
    virtual void showAnswer(const ControllerState& state) = 0;
    virtual void answerDone() = 0;
};
