// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include <sys/types.h>

// Forks a child that runs body and exits with what it returns. The child is killed when the
// process that forked it dies, so that no helper outlives a crashed benchmark. Only safe before
// any other thread exists, unless body makes nothing but system calls. -1 when fork fails.
pid_t forkChild(const std::function<int()>& body);

// Ends a child by its id: SIGTERM, then SIGKILL if it is still there after waitMs; reaps it.
void endChild(pid_t pid, int waitMs = 2000);

// Runs a program found on PATH with the given arguments and waits for it; its exit code, or -1.
// Safe from any thread.
int runProgram(const char* const argv[]);

// Waits up to timeoutMs for fd to become readable; false on time-out or error.
bool waitReadable(int fd, int timeoutMs);
