// SPDX-License-Identifier: MIT
#include "signal_pipe.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{

constexpr int kEndings[] = {SIGINT, SIGTERM, SIGHUP};

// Read by the handler, which may run on any thread at any moment.
volatile sig_atomic_t g_writeFd = -1;

void noteArrival(int number)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe already holds a wake-up: the byte lost changes nothing.
    [[maybe_unused]] const ssize_t n = ::write(g_writeFd, &byte, 1);
    errno = saved;
}

} // namespace

SignalPipe::SignalPipe()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_readFd = fds[0];
    g_writeFd = fds[1];

    struct sigaction action {
    };
    action.sa_handler = noteArrival;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    m_valid = true;
    for (int number : kEndings) {
        if (::sigaction(number, &action, nullptr) == 0)
            m_handled.push_back(number);
        else
            m_valid = false;
    }
}

SignalPipe::~SignalPipe()
{
    for (int number : m_handled)
        ::signal(number, SIG_DFL);
    if (m_readFd >= 0) {
        ::close(m_readFd);
        ::close(g_writeFd);
    }
    g_writeFd = -1;
}

bool SignalPipe::takeArrived()
{
    bool arrived = false;
    unsigned char bytes[16];
    while (m_readFd >= 0 && ::read(m_readFd, bytes, sizeof bytes) > 0)
        arrived = true;
    return arrived;
}
