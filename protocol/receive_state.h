#pragma once

#include <QByteArray>
#include <QString>

class AnswerConsumer;
class ByteChannel;

inline constexpr char kPollRequest = 0x31;
inline const QString kPollingTag = QStringLiteral("psxping");

// Turns the byte stream of the device into answers. Owned by the connection window for the whole
// run; the fields keep the names the rest of the program knows them by.
struct ReceiveState {
    QString status; // "psxping" while polling, empty when idle
    QByteArray s1;  // accumulator, never more than one answer long
    QByteArray str; // the chunk read at the latest notification

    // Marks the state as polling and writes one poll request. The accumulator is left alone and
    // the write's result is not looked at.
    void sendPoll(ByteChannel& link);

    // Reads count waiting bytes and hands every completed answer to the consumer.
    void receive(ByteChannel& link, qint64 count, AnswerConsumer& consumer);

    // Appends an already read chunk; receive() is this after reading.
    void accept(const QByteArray& chunk, AnswerConsumer& consumer);

    // Back to idle at shutdown; the accumulator stays.
    void end();
};
