// SPDX-License-Identifier: MIT
#include "stop_requests.h"

#include "termination_signals.h"

#include <csignal>

struct StopRequests::Private {
    TerminationSignals endings;
};

StopRequests::StopRequests(QObject* parent) : QObject(parent), d(std::make_unique<Private>())
{
    connect(&d->endings, &TerminationSignals::received, this, &StopRequests::requested);
#ifdef SIGPIPE
    // A reader that goes away (psxpad-cli PORT | head) ends the run through the failed write,
    // with the summary and the port let go, rather than killing the program on the spot.
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

StopRequests::~StopRequests()
{
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_DFL);
#endif
}

bool StopRequests::isValid() const
{
    return d->endings.isValid();
}
