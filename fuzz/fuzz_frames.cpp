// SPDX-License-Identifier: MIT
#include "adapter_answers.h"
#include "adapter_commands.h"
#include "adapter_frame_reader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// The input is a stream the adapter's line might carry, built in steps: each step's first byte
// (modulo the number of kinds) says whether a well-formed frame follows, built here from the
// next bytes, or noise. A model kept beside the reader knows which frames went in; the reader
// must give back exactly those, in order, in whatever pieces the stream comes, as long as no
// start byte stands anywhere but at a frame's start. Whatever the stream, the reader never
// holds more than a frame's worth of bytes, and the decoders keep what they promise.
namespace
{

enum Kind : std::uint8_t {
    Frame,      // command index byte, then a payload length byte, then the payload
    CleanNoise, // length byte (mod 40), then bytes, any 0xA5 among them turned into 0xA4
    AnyNoise,   // length byte (mod 40), then bytes as they are
    KindCount
};

constexpr std::uint8_t kCommands[] = {0x3f, 0x50, 0x49, 0x4d, 0x52, 0x42, 0x4b, 0x6b};

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_frames: invariant broken: %s\n", what);
    std::abort();
}

void check(bool ok, const char* what)
{
    if (!ok)
        fail(what);
}

// A payload length that the command's frame may have, from any byte.
int fittingLength(std::uint8_t command, std::uint8_t seed)
{
    for (int n = seed; n < seed + 256; ++n) {
        if (adapterPayloadLengthFits(command, n % 256))
            return n % 256;
    }
    fail("a command with no length");
}

// The decoders must take anything without harm, and what they give must hold together.
void decodeAll(const AdapterFrame& frame)
{
    if (const auto poll = decodeFullPoll(frame)) {
        check(poll->padBytes.size() >= 2, "a full poll of fewer than two pad bytes");
        for (int i = 0; i < kAnswerSize; ++i) {
            const auto expected =
                i < poll->padBytes.size() ? std::uint8_t(poll->padBytes[i]) : 0xff;
            check(poll->seedAnswer.bytes[std::size_t(i)] == expected,
                  "the 8 bytes are not the pad's");
        }
        check(!poll->pressures || (poll->busResult == 0 && poll->padBytes.size() == 20),
              "pressures from a damaged or short exchange");
    }
    (void)decodeHello(frame);
    (void)decodePadInfo(frame);
    (void)decodeMotors(frame);
    (void)decodeBusClock(frame);
    (void)decodeCounters(frame);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<AdapterFrame> sent;
    QByteArray stream;
    bool cleanOnly = true;
    std::size_t at = 0;
    const auto next = [&]() -> int {
        return at < size ? data[at++] : -1;
    };
    for (int kind = next(); kind >= 0; kind = next()) {
        switch (Kind(kind % KindCount)) {
        case Frame: {
            const int c = next();
            const int l = next();
            if (c < 0 || l < 0)
                break;
            AdapterFrame frame;
            frame.command = kCommands[std::size_t(c) % sizeof kCommands];
            const int length = fittingLength(frame.command, std::uint8_t(l));
            for (int i = 0; i < length; ++i) {
                const int b = next();
                frame.payload.append(char(b < 0 ? 0 : b));
                cleanOnly = cleanOnly && b != 0xa5;
            }
            sent.push_back(frame);
            stream += adapterFrameBytes(frame);
            break;
        }
        case CleanNoise:
        case AnyNoise: {
            const int n = next();
            for (int i = 0; n > 0 && i < n % 40; ++i) {
                int b = next();
                if (b < 0)
                    break;
                if (Kind(kind % KindCount) == CleanNoise && b == 0xa5)
                    b = 0xa4;
                cleanOnly = cleanOnly && b != 0xa5;
                stream.append(char(b));
            }
            break;
        }
        case KindCount:
            break;
        }
    }

    // Handed over in pieces whose sizes come from the stream itself, 1 to 8 bytes.
    AdapterFrameReader reader;
    std::vector<AdapterFrame> got;
    for (qsizetype i = 0; i < stream.size();) {
        const qsizetype piece = 1 + std::uint8_t(stream[i]) % 8;
        reader.append(stream.mid(i, piece));
        i += piece;
        while (auto frame = reader.next()) {
            decodeAll(*frame);
            got.push_back(*frame);
        }
        // Start, command and length, the longest payload the table allows, and the check.
        check(reader.pending() < 3 + longestAdapterPayload() + 1,
              "held more than the longest frame");
    }
    if (cleanOnly) {
        check(got == sent, "frames lost or made up among noise without a start byte");
        return 0;
    }
    // A start byte in the noise or inside a payload may cost frames, or pass for one; what
    // holds then is checked above: bounded memory and decoders that keep their promises.
    return 0;
}
