// SPDX-License-Identifier: MIT
#include "receive_state.h"

#include "answer_consumer.h"
#include "byte_channel.h"
#include "controller_state.h"

void ReceiveState::sendPoll(ByteChannel& link)
{
    // Bytes that did not make an answer before this poll cannot be the start of its answer: an
    // answer is only ever sent after the poll that asks for it. That holds for bytes the line
    // has received but not yet handed over as well.
    link.discardWaiting();
    s1.clear();
    answered = false;
    status = kPollingTag;
    link.write(QByteArray(1, kPollRequest));
}

void ReceiveState::receive(ByteChannel& link, qint64 count, AnswerConsumer& consumer)
{
    accept(link.readStr(count), consumer);
    // Whatever comes after the poll's answer is dropped at the next poll anyway; a flooding or
    // chattering device would otherwise wake the program for every byte of it.
    if (status == kPollingTag && answered)
        link.muteUntilDiscard();
}

void ReceiveState::accept(const QByteArray& chunk, AnswerConsumer& consumer)
{
    str = chunk;
    const bool polling = status == kPollingTag;
    // A flooding or echoing device must not drive the display: one answer per poll.
    if (polling && answered)
        return;
    s1.append(chunk);
    // Answers carry no framing, so when more than one answer's worth has come the newest 8
    // bytes are the likeliest answer; keeping just those also bounds the accumulator.
    if (s1.size() > kAnswerSize)
        s1 = s1.right(kAnswerSize);
    if (!polling || s1.size() != kAnswerSize)
        return;
    consumer.showAnswer(decodeAnswer(s1));
    s1.clear();
    str.clear();
    answered = true;
    consumer.answerDone();
}

void ReceiveState::end()
{
    status.clear();
}
