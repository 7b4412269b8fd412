// SPDX-License-Identifier: MIT
#include "graphical_session.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace
{

QtMessageHandler g_previous = nullptr;

struct HeldMessage {
    QtMsgType type;
    const char* category; // the toolkit's categories are static strings
    QString text;
};
// What the toolkit says while it looks for a display. Kept until it has found one: a display
// that does not answer makes it name every plugin it tried and advise reinstalling, none of
// which helps someone who only has to start a session first.
QList<HeldMessage> g_held;

void pass(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_previous)
        g_previous(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// The displays the environment names, as the user would set them.
QString namedDisplays()
{
    QStringList named;
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            named << QStringLiteral("%1=%2").arg(QLatin1String(name), qEnvironmentVariable(name));
    }
    return named.join(QLatin1String(", "));
}

void whileStarting(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        g_held.append({type, context.category, message});
        return;
    }
    std::fputs(qPrintable(graphicalSessionUnreachableText(namedDisplays())), stderr);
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

QString graphicalSessionUnreachableText(const QString& named)
{
    QString text = QStringLiteral(
        "psxpad: needs a graphical session (X11 or Wayland), and the one named could not be "
        "reached");
    if (!named.isEmpty())
        text += QStringLiteral(" (%1)").arg(named);
    return text + QStringLiteral(".\nStart it from a desktop session, or check that the display "
                                 "server or compositor runs.\n");
}

ToolkitStartGuard::ToolkitStartGuard()
{
    g_held.clear();
    g_previous = qInstallMessageHandler(whileStarting);
}

ToolkitStartGuard::~ToolkitStartGuard()
{
    qInstallMessageHandler(g_previous);
    // The toolkit found a display after all, perhaps after another failed: what it said on the
    // way may still matter to someone, so it is said now.
    for (const HeldMessage& held : std::as_const(g_held))
        pass(held.type, QMessageLogContext(nullptr, 0, nullptr, held.category), held.text);
    g_held.clear();
}
