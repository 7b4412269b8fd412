// SPDX-License-Identifier: MIT
#include "stop_requests.h"

#include "termination_signals.h"

#include <csignal>

struct StopRequests::Private {
    TerminationSignals endings{SIGINT, SIGTERM, SIGHUP};
};

StopRequests::StopRequests(QObject* parent) : QObject(parent), d(std::make_unique<Private>())
{
    connect(&d->endings, &TerminationSignals::received, this, [this](int) { emit requested(); });
    // A reader that goes away (psxpad-cli PORT | head) ends the run through the failed write,
    // with the summary and the port let go, rather than killing the program on the spot.
    std::signal(SIGPIPE, SIG_IGN);
}

StopRequests::~StopRequests()
{
    std::signal(SIGPIPE, SIG_DFL);
}

bool StopRequests::isValid() const
{
    return d->endings.isValid();
}
