// SPDX-License-Identifier: MIT
#include "raw_terminal.h"

#include <unistd.h>

// Saves the terminal's settings, switches to byte-wise input and puts the saved settings back
// once; if the descriptor is no terminal or a call fails, restore() changes nothing.
RawTerminal::RawTerminal(int fd) : m_fd(fd)
{
    if (!::isatty(fd) || ::tcgetattr(fd, &m_saved) != 0)
        return;
    termios raw = m_saved;
    raw.c_lflag &= tcflag_t(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    m_active = ::tcsetattr(fd, TCSANOW, &raw) == 0;
}

RawTerminal::~RawTerminal()
{
    restore();
}

void RawTerminal::restore()
{
    if (m_active)
        ::tcsetattr(m_fd, TCSANOW, &m_saved);
    m_active = false;
}
