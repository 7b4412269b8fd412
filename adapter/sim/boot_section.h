// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// Where an ATmega328P starts a boot loader: the boot section that the BOOTSZ fuses choose, of
// 256, 512, 1024 or 2048 words at the top of the flash, with BOOTRST making its first byte the
// reset vector. A boot loader image fits the smallest of them that holds all of it.
inline constexpr std::uint32_t kBootSectionWords[] = {256, 512, 1024, 2048};

struct BootSection {
    std::uint32_t start = 0; // byte address of the reset vector
    std::uint32_t size = 0;  // bytes
};

// The section for an image whose bytes lie in [lowest, end) in a flash of flashSize bytes, or
// nothing with *error saying why it cannot be a boot loader.
std::optional<BootSection> bootSectionFor(std::uint32_t lowest, std::uint32_t end,
                                          std::uint32_t flashSize, QString* error);
