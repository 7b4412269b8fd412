#include "receive_state.h"

#include "answer_consumer.h"
#include "byte_channel.h"
#include "controller_state.h"

void ReceiveState::sendPoll(ByteChannel& link)
{
    status = kPollingTag;
    link.write(QByteArray(1, kPollRequest));
}

void ReceiveState::receive(ByteChannel& link, qint64 count, AnswerConsumer& consumer)
{
    accept(link.readStr(count), consumer);
}

void ReceiveState::accept(const QByteArray& chunk, AnswerConsumer& consumer)
{
    str = chunk;
    s1.append(chunk);
    // Answers carry no framing, so after a stray byte or a burst the newest complete answer is
    // the only one worth showing; keeping just the tail also bounds the accumulator.
    if (s1.size() > kAnswerSize)
        s1 = s1.right(kAnswerSize);
    if (status != kPollingTag || s1.size() != kAnswerSize)
        return;
    consumer.showAnswer(decodeAnswer(s1));
    s1.clear();
    str.clear();
    consumer.answerDone();
}

void ReceiveState::end()
{
    status.clear();
}
