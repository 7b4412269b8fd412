// SPDX-License-Identifier: MIT
#include "adapter_frame_reader.h"

namespace
{
constexpr int kHeaderSize = 3; // start, command, length
// A later version's signature may be longer; a bound keeps a noise byte that looks like a hello
// header from holding back the frames behind it for long.
constexpr int kHelloMaxPayload = 64;

std::uint8_t checkOf(const char* bytes, int count)
{
    unsigned sum = 0;
    for (int i = 0; i < count; ++i)
        sum += static_cast<std::uint8_t>(bytes[i]);
    return static_cast<std::uint8_t>(sum & 0xffu);
}
} // namespace

bool adapterPayloadLengthFits(std::uint8_t command, int length)
{
    switch (static_cast<AdapterCommand>(command)) {
    case AdapterCommand::Hello:
        return length >= 10 && length <= kHelloMaxPayload;
    case AdapterCommand::FullPoll:
        return length >= 1 + 2 && length <= 1 + 20;
    case AdapterCommand::PadInfo:
    case AdapterCommand::Mode:
        return length == 5;
    case AdapterCommand::Motors:
    case AdapterCommand::BusClock:
        return length == 2;
    case AdapterCommand::Counters:
    case AdapterCommand::CountersReset:
        return length == 24;
    }
    return false;
}

QByteArray adapterFrameBytes(const AdapterFrame& frame)
{
    QByteArray bytes;
    bytes.append(static_cast<char>(kFrameStart));
    bytes.append(static_cast<char>(frame.command));
    bytes.append(static_cast<char>(frame.payload.size()));
    bytes.append(frame.payload);
    bytes.append(static_cast<char>(checkOf(bytes.constData(), static_cast<int>(bytes.size()))));
    return bytes;
}

void AdapterFrameReader::append(const QByteArray& bytes)
{
    held.append(bytes);
}

std::optional<AdapterFrame> AdapterFrameReader::next()
{
    for (;;) {
        const qsizetype start = held.indexOf(static_cast<char>(kFrameStart));
        if (start < 0) {
            held.clear();
            return std::nullopt;
        }
        held.remove(0, start);
        if (held.size() < kHeaderSize)
            return std::nullopt;
        const auto command = static_cast<std::uint8_t>(held[1]);
        const int length = static_cast<std::uint8_t>(held[2]);
        if (!adapterPayloadLengthFits(command, length)) {
            held.remove(0, 1);
            continue;
        }
        const int frameSize = kHeaderSize + length + 1;
        if (held.size() < frameSize)
            return std::nullopt;
        if (checkOf(held.constData(), frameSize - 1) !=
            static_cast<std::uint8_t>(held[frameSize - 1])) {
            held.remove(0, 1);
            continue;
        }
        AdapterFrame frame{command, held.mid(kHeaderSize, length)};
        held.remove(0, frameSize);
        return frame;
    }
}

void AdapterFrameReader::clear()
{
    held.clear();
}
