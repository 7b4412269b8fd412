// SPDX-License-Identifier: MIT
#include "platform_session.h"

#include "graphical_session.h"
#include "termination_signals.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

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

void endBeforeToolkitTeardown(int code)
{
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return;
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    // The exit below skips the leak check that would run at exit; it is done here instead.
    __lsan_do_leak_check();
#endif
    std::_Exit(code);
}
