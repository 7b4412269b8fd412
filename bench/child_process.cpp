// SPDX-License-Identifier: MIT
#include "child_process.h"

#include "bench_clock.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

pid_t forkChild(const std::function<int()>& body)
{
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have died before the line above took effect.
    if (::getppid() != parent)
        ::_exit(1);
    ::_exit(body());
}

bool forkPipedChild(PipedChild& child, const std::function<int(int in, int out)>& body)
{
    int requests[2];
    int replies[2];
    if (::pipe2(requests, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(replies, O_CLOEXEC) != 0) {
        ::close(requests[0]);
        ::close(requests[1]);
        return false;
    }
    child.pid = forkChild([&body, requests, replies] {
        ::close(requests[1]);
        ::close(replies[0]);
        return body(requests[0], replies[1]);
    });
    ::close(requests[0]);
    ::close(replies[1]);
    child.toChild = requests[1];
    child.fromChild = replies[0];
    return true;
}

void endChild(pid_t pid, int waitMs)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    const qint64 deadline = monotonicUs() + qint64(waitMs) * 1000;
    while (monotonicUs() < deadline) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        ::usleep(5000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

int runProgram(const char* const argv[])
{
    pid_t pid = -1;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) !=
        0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool waitReadable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    const qint64 deadline = monotonicUs() + qint64(timeoutMs) * 1000;
    for (;;) {
        const qint64 left = deadline - monotonicUs();
        if (left <= 0)
            return false;
        const int n = ::poll(&p, 1, int((left + 999) / 1000));
        if (n > 0)
            return (p.revents & POLLIN) != 0;
        if (n < 0 && errno != EINTR)
            return false;
    }
}
