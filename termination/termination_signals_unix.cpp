// SPDX-License-Identifier: MIT
#include "termination_signals.h"

#include "signal_pipe.h"

#include <QSocketNotifier>

struct TerminationSignals::Private {
    SignalPipe pipe;
    std::unique_ptr<QSocketNotifier> notifier;
};

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    if (!d->pipe.isValid())
        return;
    d->notifier = std::make_unique<QSocketNotifier>(d->pipe.readFd(), QSocketNotifier::Read);
    connect(d->notifier.get(), &QSocketNotifier::activated, this, [this] {
        if (d->pipe.takeArrived())
            emit received();
    });
}

TerminationSignals::~TerminationSignals()
{
    // Before the pipe closes: a notifier must not outlive its descriptor.
    d->notifier.reset();
}

bool TerminationSignals::isValid() const
{
    return d->notifier != nullptr;
}
