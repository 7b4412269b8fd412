// SPDX-License-Identifier: MIT
#include "child_process.h"

#include "cpu_time.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Forks a helper process, exchanges single bytes with it over two pipes and reaps it at the end.
// Each side closes the pipe ends it does not use, so that closing the parent's write end reaches
// the helper as end of file.
bool PipedChild::fork(const std::function<int(int in, int out)>& body)
{
    int requests[2];
    int replies[2];
    if (::pipe2(requests, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(replies, O_CLOEXEC) != 0) {
        ::close(requests[0]);
        ::close(requests[1]);
        // The first pipe is closed again here, so a failure leaves no descriptors behind.
        return false;
    }
    const pid_t parent = ::getpid();
    pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died before the line above took effect.
        if (::getppid() != parent)
            ::_exit(1);
        ::close(requests[1]);
        ::close(replies[0]);
        ::_exit(body(requests[0], replies[1]));
    }
    ::close(requests[0]);
    ::close(replies[1]);
    toChild = requests[1];
    fromChild = replies[0];
    return pid > 0;
}

void PipedChild::end()
{
    for (int* fd : {&toChild, &fromChild}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    // This guard keeps kill from ever getting -1, which would signal every process it may reach.
    if (pid <= 0)
        return;
    const qint64 deadline = monotonicUs() + 2000000;
    bool reaped = false;
    while (!(reaped = ::waitpid(pid, nullptr, WNOHANG) == pid) && monotonicUs() < deadline)
        ::usleep(5000);
    if (!reaped) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    pid = -1;
}

bool PipedChild::request(char code, int timeoutMs) const
{
    return pid > 0 && ::write(toChild, &code, 1) == 1 && awaitReply(timeoutMs);
}

bool PipedChild::awaitReply(int timeoutMs) const
{
    char reply = 0;
    return waitReadable(fromChild, timeoutMs) && ::read(fromChild, &reply, 1) == 1;
}

bool waitReadable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    const qint64 deadline = monotonicUs() + qint64(timeoutMs) * 1000;
    for (;;) {
        const qint64 left = deadline - monotonicUs();
        if (left <= 0)
            return false;
        // Rounds up to whole milliseconds: 300 us left becomes 1, not 0, which would make the loop
        // spin until the deadline.
        const int n = ::poll(&p, 1, int((left + 999) / 1000));
        if (n > 0)
            return (p.revents & POLLIN) != 0;
        // An interrupted wait goes round again with only the time that is left.
        if (n < 0 && errno != EINTR)
            return false;
    }
}
