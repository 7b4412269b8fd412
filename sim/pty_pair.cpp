// SPDX-License-Identifier: MIT
#include "pty_pair.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

// Holds the two descriptors of a pseudo-terminal, with -1 in both meaning closed. open() starts
// from a closed pair, and its failures leave through one exit that closes again, so a caller gets
// both descriptors and the path or none of them.
PtyPair::PtyPair() = default;

PtyPair::~PtyPair()
{
    close();
}

bool PtyPair::open()
{
    close();
    // The message is built before close(), whose calls could overwrite errno. close() leaves
    // m_error alone, so the text outlives the cleanup.
    auto fail = [this](const char* what) {
        m_error = QStringLiteral("%1: %2").arg(QLatin1String(what),
                                               QString::fromLocal8Bit(strerror(errno)));
        close();
        return false;
    };
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0)
        return fail("posix_openpt");
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        return fail("unlockpt");
    const char* name = ::ptsname(m_master);
    if (!name)
        return fail("ptsname");
    m_devicePath = QString::fromLocal8Bit(name);
    m_device = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_device < 0)
        return fail("open device side");
    termios tio{};
    if (::tcgetattr(m_device, &tio) != 0)
        return fail("tcgetattr");
    ::cfmakeraw(&tio);
    if (::tcsetattr(m_device, TCSANOW, &tio) != 0)
        return fail("tcsetattr");
    // SimController reads the master until no bytes come, so a blocking descriptor would stall its
    // event loop.
    const int flags = ::fcntl(m_master, F_GETFL);
    if (flags < 0 || ::fcntl(m_master, F_SETFL, flags | O_NONBLOCK) != 0)
        return fail("fcntl");
    m_error.clear();
    return true;
}

void PtyPair::discardUnread()
{
    if (m_device >= 0)
        ::tcflush(m_device, TCIFLUSH);
}

void PtyPair::close()
{
    if (m_device >= 0)
        ::close(m_device);
    if (m_master >= 0)
        ::close(m_master);
    m_device = -1;
    m_master = -1;
    m_devicePath.clear();
}
