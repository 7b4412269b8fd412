// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include <functional>
#include <new>

#include <sys/mman.h>
#include <sys/types.h>

// A helper process forked before Qt starts any thread, driven through a pipe each way: the
// parent writes requests to toChild and reads replies from fromChild. It is killed when the
// process that forked it dies, so that no helper outlives a crashed benchmark.
struct PipedChild {
    pid_t pid = -1;
    int toChild = -1;
    int fromChild = -1;

    // Runs body(requests in, replies out) in the child and exits with what it returns.
    bool fork(const std::function<int(int in, int out)>& body);
    // Closes the request pipe, which ends the child; SIGKILL when it is still there 2 s later.
    void end();
    // One byte each way; false when the child did not answer within timeoutMs.
    bool request(char code, int timeoutMs = 5000) const;
    bool awaitReply(int timeoutMs) const;
};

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
