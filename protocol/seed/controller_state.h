// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>

// An answer is exactly this many bytes; nothing but its length marks it.
inline constexpr int kAnswerSize = 8;

// One decoded answer of the controller. Every field is an unsigned byte as it arrived; the
// button flags are single bits, 0 or 1, not inverted.
struct ControllerState {
    std::array<std::uint8_t, kAnswerSize> bytes{};

    std::uint8_t psxid = 0;
    std::uint8_t psxstatus = 0;
    std::uint8_t data3 = 0;
    std::uint8_t data4 = 0;

    // From data3, bit 0 first.
    std::uint8_t slct = 0;
    std::uint8_t joyl = 0;
    std::uint8_t joyr = 0;
    std::uint8_t start = 0;
    std::uint8_t up = 0;
    std::uint8_t right = 0;
    std::uint8_t down = 0;
    std::uint8_t left = 0;

    // From data4, bit 0 first.
    std::uint8_t l2 = 0;
    std::uint8_t r2 = 0;
    std::uint8_t l1 = 0;
    std::uint8_t r1 = 0;
    std::uint8_t triangle = 0;
    std::uint8_t round = 0;
    std::uint8_t x = 0;
    std::uint8_t sq = 0;

    // Bytes 5 to 8.
    std::uint8_t rjoyLR = 0;
    std::uint8_t rjoyUD = 0;
    std::uint8_t ljoyLR = 0;
    std::uint8_t ljoyUD = 0;

    friend bool operator==(const ControllerState&, const ControllerState&) = default;
};

// Decodes exactly kAnswerSize bytes; no field is validated, every value is accepted.
ControllerState decodeAnswer(const QByteArray& answer);

// The answer as the "Answers:" box shows it: each byte in decimal, joined by "," without spaces,
// e.g. "115,90,255,255,128,128,128,128".
QByteArray answerBytesText(const ControllerState& state);
