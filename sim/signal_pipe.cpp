// SPDX-License-Identifier: MIT
#include "signal_pipe.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{

// Carries signals from the handler to the event loop through a pipe. onSignal() writes the number
// as one byte, the notifier wakes on the read end, and onReadable() emits received() for each
// byte. The descriptors are globals because a handler is given no object.
int writeEnd = -1;
int readEnd = -1;

void onSignal(int number)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t n = ::write(writeEnd, &byte, 1);
    errno = saved;
}

} // namespace

SignalPipe::SignalPipe(std::initializer_list<int> numbers, QObject* parent) : QObject(parent)
{
    int fds[2];
    // Non-blocking at both ends: a full pipe cannot hang the handler, and the loop in onReadable()
    // ends once the pipe is empty.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readEnd = fds[0];
    writeEnd = fds[1];
    struct sigaction action {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : numbers) {
        ::sigaction(number, &action, nullptr);
        m_signals.append(number);
    }
    m_notifier = std::make_unique<QSocketNotifier>(readEnd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &SignalPipe::onReadable);
}

SignalPipe::~SignalPipe()
{
    // The handlers go before the pipe closes, so that a late signal does not write to a closed
    // descriptor.
    for (int number : m_signals)
        ::signal(number, SIG_DFL);
    m_notifier.reset();
    if (readEnd >= 0) {
        ::close(readEnd);
        ::close(writeEnd);
    }
    readEnd = writeEnd = -1;
}

void SignalPipe::onReadable()
{
    unsigned char byte = 0;
    while (::read(readEnd, &byte, 1) == 1)
        emit received(byte);
}
