// SPDX-License-Identifier: MIT
#include "platform_session.h"

#include "graphical_session.h"
#include "termination_signals.h"

#include <cstdio>

struct ApplicationStart::Guard {
    ToolkitStartGuard guard;
};

bool windowsCanBeShown(bool displayGiven)
{
    if (graphicalSessionAvailable(displayGiven))
        return true;
    std::fputs(kNoGraphicalSession, stderr);
    return false;
}

void showCommandLineText(const QString& text, bool refusal)
{
    std::fputs(qPrintable(text), refusal ? stderr : stdout);
}

std::shared_ptr<void> markRunning()
{
    return {};
}

ApplicationStart::ApplicationStart() : m_guard(std::make_unique<Guard>()) {}

ApplicationStart::~ApplicationStart() = default;

std::unique_ptr<QObject> watchEndRequests(std::function<void()> end)
{
    auto endings = std::make_unique<TerminationSignals>();
    QObject::connect(endings.get(), &TerminationSignals::received, endings.get(),
                     [end = std::move(end)] { end(); });
    return endings;
}
