// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

// SIGINT, SIGTERM and SIGHUP made readable: the handler only writes a byte to a pipe, whose
// reading end a poll loop watches, so that the program ends in its own time and not inside the
// handler. The pipe is the process's: one instance at a time.
class SignalPipe
{
public:
    SignalPipe();
    ~SignalPipe();
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    // The pipe was made and every handler is in place.
    bool isValid() const { return m_valid; }

    // Becomes readable when a signal has arrived.
    int readFd() const { return m_readFd; }

    // Empties the pipe; whether a signal had arrived since the last call.
    bool takeArrived();

private:
    int m_readFd = -1;
    std::vector<int> m_handled;
    bool m_valid = false;
};
