// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <new>

#include <sys/mman.h>
#include <sys/types.h>

// Forks a child that runs body and exits with what it returns. The child is killed when the
// process that forked it dies, so that no helper outlives a crashed benchmark. Only safe before
// any other thread exists, unless body makes nothing but system calls. -1 when fork fails.
pid_t forkChild(const std::function<int()>& body);

// A child driven through a pipe each way: the parent writes requests to toChild and reads the
// child's replies from fromChild.
struct PipedChild {
    pid_t pid = -1;
    int toChild = -1;
    int fromChild = -1;
};

// forkChild with the two pipes made first; body gets the child's ends (requests in, replies out).
// False when the pipes could not be made; pid is -1 when fork failed.
bool forkPipedChild(PipedChild& child, const std::function<int(int in, int out)>& body);

// Ends a child by its id: SIGTERM, then SIGKILL if it is still there after waitMs; reaps it.
void endChild(pid_t pid, int waitMs = 2000);

// Runs a program found on PATH with the given arguments and waits for it; its exit code, or -1.
// Safe from any thread.
int runProgram(const char* const argv[]);

// Waits up to timeoutMs for fd to become readable; false on time-out or error.
bool waitReadable(int fd, int timeoutMs);

// A T in memory that a forked child shares with its parent; nullptr when mmap fails.
template <class T> T* mapShared()
{
    void* memory =
        ::mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return memory == MAP_FAILED ? nullptr : new (memory) T;
}

template <class T> void unmapShared(T*& shared)
{
    if (!shared)
        return;
    shared->~T();
    ::munmap(shared, sizeof(T));
    shared = nullptr;
}
