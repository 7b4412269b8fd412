// SPDX-License-Identifier: MIT
#include "boot_section.h"

std::optional<BootSection> bootSectionFor(std::uint32_t lowest, std::uint32_t end,
                                          std::uint32_t flashSize, QString* error)
{
    if (end <= lowest) {
        *error = QStringLiteral("the boot loader image is empty");
        return std::nullopt;
    }
    if (end > flashSize) {
        *error =
            QStringLiteral("the boot loader reaches byte 0x%1, past the end of the %2-byte flash")
                .arg(end - 1, 0, 16)
                .arg(flashSize);
        return std::nullopt;
    }
    for (const std::uint32_t words : kBootSectionWords) {
        const std::uint32_t size = 2 * words;
        if (lowest >= flashSize - size)
            return BootSection{flashSize - size, size};
    }
    const std::uint32_t largest = 2 * kBootSectionWords[std::size(kBootSectionWords) - 1];
    *error = QStringLiteral("the boot loader starts at byte 0x%1, below the largest boot section "
                            "(0x%2 to the end of the flash): it is not a boot loader")
                 .arg(lowest, 0, 16)
                 .arg(flashSize - largest, 0, 16);
    return std::nullopt;
}
