// SPDX-License-Identifier: MIT
#include "adapter_frame_reader.h"

#include "adapter_commands.h"

namespace
{
constexpr int kHeaderSize = ANSWER_FRAME_HEADER; // start, command, length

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
    const AdapterCommandRow* row = adapterCommandRow(command);
    return row && length >= row->payloadMin && length <= row->payloadMax;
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

AdapterFrameReader::Candidate AdapterFrameReader::candidateAt(qsizetype at) const
{
    const qsizetype left = held.size() - at;
    if (left < kHeaderSize)
        return {Fit::Incomplete, 0};
    const auto command = static_cast<std::uint8_t>(held[at + 1]);
    const int length = static_cast<std::uint8_t>(held[at + 2]);
    if (!adapterPayloadLengthFits(command, length))
        return {Fit::Invalid, 0};
    const int frameSize = kHeaderSize + length + 1;
    if (left < frameSize)
        return {Fit::Incomplete, frameSize};
    const bool checked = checkOf(held.constData() + at, frameSize - 1) ==
                         static_cast<std::uint8_t>(held[at + frameSize - 1]);
    return {checked ? Fit::Complete : Fit::Invalid, frameSize};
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
        const Candidate first = candidateAt(0);
        if (first.fit == Fit::Invalid) {
            held.remove(0, 1);
            continue;
        }
        if (first.fit == Fit::Incomplete) {
            // The adapter sends nothing after a frame until it has all gone out, and then
            // waits for the next request: a whole frame that ends with the bytes held, behind
            // an unfinished one, shows that the unfinished one was noise. The frame is not kept
            // waiting for bytes that may never come.
            qsizetype later = 0;
            while ((later = held.indexOf(static_cast<char>(kFrameStart), later + 1)) > 0) {
                const Candidate c = candidateAt(later);
                if (c.fit == Fit::Complete && later + c.size == held.size())
                    break;
            }
            if (later <= 0)
                return std::nullopt;
            held.remove(0, later);
            continue;
        }
        AdapterFrame frame{static_cast<std::uint8_t>(held[1]),
                           held.mid(kHeaderSize, first.size - kHeaderSize - 1)};
        held.remove(0, first.size);
        return frame;
    }
}

void AdapterFrameReader::clear()
{
    held.clear();
}
