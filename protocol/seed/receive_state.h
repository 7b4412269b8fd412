// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

class AnswerConsumer;
class ByteChannel;

inline constexpr char kPollRequest = 0x31;
inline const QString kPollingTag = QStringLiteral("psxping");

// Turns the device's byte stream into answers. The device speaks only when asked, so a poll is the
// stream's one frame boundary: each poll opens room for one answer, and what arrives once that
// answer is shown, until the next poll, belongs to none. Owned by the connection window for the
// whole run; the fields keep the names the rest of the program knows them by.
struct ReceiveState {
    QString status;        // "psxping" while polling, empty when idle
    QByteArray s1;         // accumulator, never more than one answer long
    QByteArray str;        // the chunk read at the latest notification
    bool answered = false; // the latest poll's answer has been shown

    // Drops what the accumulator and the line hold, marks the state as polling and writes one
    // poll request; the write's result is not looked at.
    void sendPoll(ByteChannel& link);

    // Reads count waiting bytes and hands the poll's answer to the consumer once it is complete.
    void receive(ByteChannel& link, qint64 count, AnswerConsumer& consumer);

    // Takes an already read chunk; receive() is this after reading.
    void accept(const QByteArray& chunk, AnswerConsumer& consumer);

    // Back to idle at shutdown; the accumulator stays.
    void end();
};
