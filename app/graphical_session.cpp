// SPDX-License-Identifier: MIT
#include "graphical_session.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace
{

QtMessageHandler g_previous = nullptr;

void whileStarting(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        if (g_previous)
            g_previous(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
        return;
    }
    // The toolkit's own words first, for whoever knows what to make of them.
    std::fprintf(stderr, "%s\n", qPrintable(message));
    std::fputs(kGraphicalSessionUnreachable, stderr);
    std::_Exit(1);
}

} // namespace

bool graphicalSessionAvailable(bool displayGiven)
{
    if (displayGiven)
        return true;
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    }
    return false;
}

ToolkitStartGuard::ToolkitStartGuard()
{
    g_previous = qInstallMessageHandler(whileStarting);
}

ToolkitStartGuard::~ToolkitStartGuard()
{
    qInstallMessageHandler(g_previous);
}
