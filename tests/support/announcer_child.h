// SPDX-License-Identifier: MIT
#pragma once

#include "port_announcer.h"

#include <QString>

#include <sys/types.h>
#include <unistd.h>

// Another simulator: a child process that announces its port, then waits to be signalled. Returns
// the child's pid once the announcement is made, or -1.
inline pid_t announceInChild(const QString& folder, const QString& name, const QString& target)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        PortAnnouncer announcer(folder, name);
        const char ok = announcer.announce(target) ? 'y' : 'n';
        if (::write(ready[1], &ok, 1) != 1 || ok != 'y')
            ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char ok = 'n';
    const bool announced = child > 0 && ::read(ready[0], &ok, 1) == 1 && ok == 'y';
    ::close(ready[0]);
    return announced ? child : -1;
}
