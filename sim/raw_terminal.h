// SPDX-License-Identifier: MIT
#pragma once

#include <termios.h>

// Non-canonical, no-echo input on a terminal for as long as the object lives. Signal keys stay
// on, so Ctrl-C still reaches the signal handling and the normal way out.
class RawTerminal
{
public:
    explicit RawTerminal(int fd);
    ~RawTerminal();
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

    bool isActive() const { return m_active; }
    void restore();

private:
    int m_fd;
    termios m_saved{};
    bool m_active = false;
};
