// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// How hard a pressure-sensitive button is pressed, as a repairer reads it: a light touch reads
// 01 to 2F, a firm press 30 to FE, and a contact pressed fully home reads FF.
enum class PressureBand : std::uint8_t { Released, Soft, Medium, Hard };
inline constexpr int kPressureBandCount = 4;

constexpr PressureBand pressureBand(std::uint8_t value)
{
    if (value == 0)
        return PressureBand::Released;
    if (value < 0x30)
        return PressureBand::Soft;
    if (value < 0xff)
        return PressureBand::Medium;
    return PressureBand::Hard;
}

// One bit per band, for the bands a button has been read in.
constexpr std::uint8_t bandBit(PressureBand band)
{
    return std::uint8_t(1u << unsigned(band));
}
