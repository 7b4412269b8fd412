// SPDX-License-Identifier: MIT
#include "command_line.h"

#include "psxpad_documents.h"
#include "psxpad_version.h"

#include <algorithm>
#include <array>

namespace
{

// The toolkit's options, as QGuiApplication, QApplication and the X11 and Wayland plugins take
// them, each with one or two leading dashes.
constexpr std::array kToolkitOptionsWithValue{
    "platform",        "platformpluginpath",
    "platformtheme",   "plugin",
    "qwindowgeometry", "geometry",
    "qwindowicon",     "icon",
    "qwindowtitle",    "title",
    "display",         "name",
    "session",         "style",
    "stylesheet",      "visual",
};
constexpr std::array kToolkitFlags{
    "reverse", "widgetcount", "testability", "sync", "nograb", "dograb", "qdevel", "qdebug",
};
// Taken only as -option=value.
constexpr std::array kToolkitOptionsJoined{"style", "stylesheet", "qmljsdebugger"};

template <class Names> bool isOneOf(const QString& name, const Names& names)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const char* n) { return name == QLatin1String(n); });
}

CommandLine refuse(const QString& why)
{
    CommandLine line;
    line.action = CommandLine::Action::Refuse;
    line.refusal = why;
    return line;
}

} // namespace

CommandLine readCommandLine(const QStringList& arguments)
{
    CommandLine line;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // /? as every Windows program takes it; psxpad-cli takes it on every system too.
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h") ||
            argument == QLatin1String("/?")) {
            line.action = CommandLine::Action::Help;
            return line;
        }
        if (argument == QLatin1String("--version")) {
            line.action = CommandLine::Action::Version;
            return line;
        }
        if (argument == QLatin1String("--log") || argument.startsWith(QLatin1String("--log="))) {
            if (!line.logPath.isEmpty())
                return refuse(QStringLiteral("option '--log' given twice"));
            if (argument == QLatin1String("--log") && i + 1 == arguments.size())
                return refuse(QStringLiteral("option '--log' needs a file"));
            line.logPath = argument == QLatin1String("--log") ? arguments.at(++i) : argument.mid(6);
            if (line.logPath.isEmpty())
                return refuse(QStringLiteral("option '--log' needs a file"));
            continue;
        }
        if (!argument.startsWith(QLatin1Char('-')) || argument.size() < 2)
            return refuse(QStringLiteral("unexpected argument '%1'").arg(argument));
        const QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        if (equals > 0 && isOneOf(name.left(equals), kToolkitOptionsJoined))
            continue;
        if (isOneOf(name, kToolkitFlags))
            continue;
        if (isOneOf(name, kToolkitOptionsWithValue)) {
            if (i + 1 == arguments.size())
                return refuse(QStringLiteral("option '%1' needs a value").arg(argument));
            line.displayGiven = line.displayGiven || name == QLatin1String("platform") ||
                                name == QLatin1String("display");
            ++i;
            continue;
        }
        return refuse(QStringLiteral("unknown option '%1'").arg(argument));
    }
    return line;
}

QString usageText()
{
#ifdef Q_OS_WIN
    // Windows always has its desktop; the display options are X11's.
    const QLatin1String toolkit("Qt's own options are taken as well, for example -style Fusion.\n");
#else
    const QLatin1String toolkit(
        "Qt's own options are taken as well, for example -platform xcb, -display :1 or\n"
        "-style Fusion. The program needs a graphical session (X11 or Wayland).\n");
#endif
    return QStringLiteral(
               "Usage: psxpad [--help | --version] [--log FILE] [toolkit options]\n"
               "Tests a PlayStation 2 style gamepad reached through an adapter on a serial port:\n"
               "pick the adapter's port, press Kapcsolat, and the monitor window shows every "
               "answer.\n"
               "\n"
               "  -h, --help, /? show this help and exit\n"
               "  --version      show the version and exit\n"
               "  --log FILE     record every byte written to and read from the line in FILE,\n"
               "                 one line per chunk with its time in microseconds\n"
               "\n") +
           toolkit +
           QStringLiteral("\n"
                          "The README, with the windows' texts in English and the pad window's "
                          "guide:\n"
                          "  " PSXPAD_README_INSTALLED "\n"
                          "the adapter's guide, its wiring and its protocol are in the docs "
                          "folder beside it.\n");
}

QString versionText()
{
    return QStringLiteral("psxpad " PSXPAD_VERSION "\n");
}
