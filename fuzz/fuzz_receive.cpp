// SPDX-License-Identifier: MIT
#include "answer_consumer.h"
#include "byte_channel.h"
#include "controller_state.h"
#include "receive_state.h"
#include "scripted_channel.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// The input is a small program for the receive path. Each step starts with an opcode byte (taken
// modulo the number of opcodes) and reads its operands from the bytes that follow; a truncated
// operand just ends the program. A model kept here, independent of the code under test, says
// which bytes were received and when an answer is due, and every step is checked against it.
namespace
{

enum Op : std::uint8_t {
    AcceptChunk,   // length byte (mod 33), then that many bytes
    AcceptByte,    // one byte
    ReceiveQueued, // length byte (mod 33) of bytes to queue, then a count byte (mod 40) to read
    SendPoll,
    End,
    KnownTag,     // index byte into kTags
    ArbitraryTag, // length byte (mod 10), then that many Latin-1 bytes
    Burst,        // count byte, then the byte repeated count times
    OpCount
};

// The polling tag and its near misses: case, a letter short, one too many, padding, a NUL, an
// accented letter.
const std::array<std::string, 10> kTags = {std::string("psxping"),  std::string("PSXPING"),
                                           std::string("psxpin"),   std::string("psxpingg"),
                                           std::string(" psxping"), std::string("psxping "),
                                           std::string(),           std::string("psxping\0", 8),
                                           std::string("Psxping"),  std::string("psxp\xEDng")};

const std::string kPolling = "psxping";

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_receive: invariant broken: %s\n", what);
    std::abort();
}

void check(bool ok, const char* what)
{
    if (!ok)
        fail(what);
}

QByteArray toBytes(const std::string& s)
{
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// What the receive path should have done, worked out without its code.
struct Model {
    std::string tag;       // the status as last set
    std::string received;  // what the accumulator should hold: at most one answer long
    bool answered = false; // the current poll's answer has been shown
    int answersDue = 0;    // answers the current step must deliver
    std::string sincePoll; // every byte that arrived since the latest poll, none dropped
    int answersSincePoll = 0;

    bool polling() const { return tag == kPolling; }

    void poll()
    {
        tag = kPolling;
        received.clear();
        answered = false;
        sincePoll.clear();
        answersSincePoll = 0;
    }

    void receive(const std::string& chunk)
    {
        sincePoll += chunk;
        if (polling() && answered)
            return;
        received += chunk;
        if (received.size() > std::size_t(kAnswerSize))
            received.erase(0, received.size() - std::size_t(kAnswerSize));
    }
};

std::uint8_t bit(std::uint8_t byte, int n)
{
    return static_cast<std::uint8_t>((byte >> n) & 1u);
}

void checkDecoded(const ControllerState& s, const std::string& answer)
{
    check(answer.size() == std::size_t(kAnswerSize), "model answer length");
    auto b = [&](int i) {
        return static_cast<std::uint8_t>(answer[std::size_t(i)]);
    };
    for (int i = 0; i < kAnswerSize; ++i)
        check(s.bytes[std::size_t(i)] == b(i), "raw bytes differ from the newest bytes received");
    check(s.psxid == b(0), "psxid");
    check(s.psxstatus == b(1), "psxstatus");
    check(s.data3 == b(2), "data3");
    check(s.data4 == b(3), "data4");
    const std::uint8_t flags3[] = {s.slct, s.joyl, s.joyr, s.start, s.up, s.right, s.down, s.left};
    const std::uint8_t flags4[] = {s.l2, s.r2, s.l1, s.r1, s.triangle, s.round, s.x, s.sq};
    for (int n = 0; n < 8; ++n) {
        check(flags3[n] == bit(b(2), n), "button flag from byte 3");
        check(flags4[n] == bit(b(3), n), "button flag from byte 4");
    }
    check(s.rjoyLR == b(4), "rjoyLR");
    check(s.rjoyUD == b(5), "rjoyUD");
    check(s.ljoyLR == b(6), "ljoyLR");
    check(s.ljoyUD == b(7), "ljoyUD");
}

class CheckingConsumer : public AnswerConsumer
{
public:
    CheckingConsumer(const ReceiveState& rs, Model& model) : rs_(rs), model_(model) {}

    void showAnswer(const ControllerState& state) override
    {
        check(!shown_, "showAnswer twice without answerDone");
        check(model_.answersDue > 0, "an answer nobody expected");
        check(model_.tag == kPolling, "decoded while the tag was not the polling tag");
        check(++model_.answersSincePoll == 1, "more than one answer for one poll");
        check(model_.sincePoll.size() >= std::size_t(kAnswerSize),
              "an answer shown before 8 bytes arrived since the poll");
        const std::string newest = model_.sincePoll.substr(model_.sincePoll.size() - kAnswerSize);
        check(rs_.s1 == toBytes(newest), "accumulator at showAnswer is not the answer");
        checkDecoded(state, newest);
        shown_ = true;
    }

    void answerDone() override
    {
        check(shown_, "answerDone without showAnswer");
        check(rs_.s1.isEmpty(), "accumulator not emptied before answerDone");
        check(rs_.str.isEmpty(), "chunk not emptied before answerDone");
        shown_ = false;
        --model_.answersDue;
        model_.received.clear();
        model_.answered = true;
    }

    bool midAnswer() const { return shown_; }

private:
    const ReceiveState& rs_;
    Model& model_;
    bool shown_ = false;
};

class Program
{
public:
    Program(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool next(std::uint8_t& out)
    {
        if (pos_ >= size_)
            return false;
        out = data_[pos_++];
        return true;
    }
    bool take(std::size_t n, std::string& out)
    {
        if (size_ - pos_ < n)
            return false;
        out.assign(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return true;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Feeds bytes that arrived and checks the step's outcome against the model.
void deliver(ReceiveState& rs, Model& model, CheckingConsumer& consumer, const std::string& chunk,
             ScriptedChannel* line, qint64 count)
{
    const bool wasAnswered = model.polling() && model.answered;
    model.receive(chunk);
    const bool due =
        model.polling() && !wasAnswered && model.received.size() == std::size_t(kAnswerSize);
    model.answersDue = due ? 1 : 0;
    const QByteArray bytes = toBytes(chunk);
    if (line)
        rs.receive(*line, count, consumer);
    else
        rs.accept(bytes, consumer);
    check(!consumer.midAnswer(), "showAnswer left without answerDone");
    check(model.answersDue == 0, "an answer that was due was not delivered");
    check(rs.s1.size() <= kAnswerSize, "accumulator longer than one answer");
    check(rs.s1 == toBytes(model.received), "accumulator is not the newest bytes received");
    check(due ? rs.str.isEmpty() : rs.str == bytes, "str is not the chunk just read");
}

void run(const std::uint8_t* data, std::size_t size)
{
    Program program(data, size);
    ReceiveState rs;
    Model model;
    CheckingConsumer consumer(rs, model);
    ScriptedChannel line;
    qsizetype polls = 0;

    std::uint8_t op = 0;
    while (program.next(op)) {
        std::uint8_t a = 0;
        std::uint8_t b = 0;
        std::string bytes;
        switch (static_cast<Op>(op % OpCount)) {
        case AcceptChunk:
            if (!program.next(a) || !program.take(a % 33u, bytes))
                return;
            deliver(rs, model, consumer, bytes, nullptr, 0);
            break;
        case AcceptByte:
            if (!program.take(1, bytes))
                return;
            deliver(rs, model, consumer, bytes, nullptr, 0);
            break;
        case ReceiveQueued: {
            if (!program.next(a) || !program.take(a % 33u, bytes) || !program.next(b))
                return;
            line.waiting.append(toBytes(bytes));
            const qint64 count = b % 40;
            const std::string read = line.waiting.left(count).toStdString();
            const qsizetype before = line.waiting.size();
            deliver(rs, model, consumer, read, &line, count);
            check(before - line.waiting.size() == qsizetype(read.size()),
                  "receive read other than the count asked for");
            break;
        }
        case SendPoll:
            rs.sendPoll(line);
            model.poll();
            ++polls;
            check(line.written == QByteArray(polls, kPollRequest), "poll did not write one 0x31");
            check(rs.status == QString::fromLatin1(kPolling.c_str()), "poll did not set the tag");
            check(rs.s1.isEmpty(), "poll left bytes in the accumulator");
            check(line.waiting.isEmpty(), "poll left bytes waiting on the line");
            break;
        case End:
            rs.end();
            model.tag.clear();
            check(rs.status.isEmpty(), "end left a tag");
            break;
        case KnownTag:
            if (!program.next(a))
                return;
            model.tag = kTags[a % kTags.size()];
            rs.status = QString::fromLatin1(toBytes(model.tag));
            break;
        case ArbitraryTag:
            if (!program.next(a) || !program.take(a % 10u, bytes))
                return;
            model.tag = bytes;
            rs.status = QString::fromLatin1(toBytes(bytes));
            break;
        case Burst:
            if (!program.next(a) || !program.next(b))
                return;
            deliver(rs, model, consumer, std::string(a, static_cast<char>(b)), nullptr, 0);
            break;
        case OpCount:
            break;
        }
        check(rs.s1 == toBytes(model.received), "a step changed the accumulator");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    run(data, size);
    return 0;
}
