// SPDX-License-Identifier: MIT
#include "cli_options.h"

#include <limits>

namespace
{

constexpr qint64 kCountMax = std::numeric_limits<int>::max();

// An option's value: "--name VALUE" or "--name=VALUE". Returns false, with why, when the value
// is missing.
struct Cursor {
    const QStringList& args;
    qsizetype at = 0;

    bool valueOf(const QString& name, const QString& arg, QString* value, QString* error)
    {
        if (arg.startsWith(name + u'=')) {
            *value = arg.mid(name.size() + 1);
            return true;
        }
        if (at + 1 >= args.size()) {
            *error = QStringLiteral("%1: needs a value").arg(name);
            return false;
        }
        *value = args.at(++at);
        return true;
    }
};

QString readWhole(const QString& name, const QString& value, qint64 minimum, qint64 maximum,
                  qint64* field)
{
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    if (!ok || n < minimum || n > maximum)
        return QStringLiteral("%1: needs a whole number from %2 to %3, got \"%4\"")
            .arg(name)
            .arg(minimum)
            .arg(maximum)
            .arg(value);
    *field = n;
    return {};
}

bool isOption(const QString& arg, const char* name)
{
    const QLatin1String n(name);
    return arg == n || (arg.startsWith(n) && arg.size() > n.size() && arg.at(n.size()) == u'=');
}

} // namespace

CliOptionsOrError parseCliOptions(const QStringList& args)
{
    CliOptions options;
    QStringList positional;
    Cursor cursor{args};
    bool onlyPositional = false;
    for (; cursor.at < args.size(); ++cursor.at) {
        const QString& arg = args.at(cursor.at);
        if (onlyPositional || arg == QLatin1String("-") || !arg.startsWith(u'-')) {
            positional << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            onlyPositional = true;
            continue;
        }
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options.help = true;
            continue;
        }
        if (arg == QLatin1String("--version")) {
            options.version = true;
            continue;
        }
        if (arg == QLatin1String("--json")) {
            options.json = true;
            continue;
        }
        if (arg == QLatin1String("--changes")) {
            options.changesOnly = true;
            continue;
        }
        QString value;
        QString error;
        if (isOption(arg, "--interval")) {
            const QString name = QStringLiteral("--interval");
            if (!cursor.valueOf(name, arg, &value, &error))
                return {std::nullopt, error};
            qint64 ms = 0;
            error = readWhole(name, value, kIntervalBenchMinMs, kIntervalMaxMs, &ms);
            if (!error.isEmpty())
                return {std::nullopt, error};
            options.intervalMs = int(ms);
            continue;
        }
        if (isOption(arg, "--count")) {
            const QString name = QStringLiteral("--count");
            if (!cursor.valueOf(name, arg, &value, &error))
                return {std::nullopt, error};
            error = readWhole(name, value, 1, kCountMax, &options.count);
            if (!error.isEmpty())
                return {std::nullopt, error};
            continue;
        }
        const qsizetype equals = arg.indexOf(u'=');
        for (const char* flag : {"--help", "--version", "--json", "--changes"}) {
            if (equals > 0 && arg.left(equals) == QLatin1String(flag))
                return {std::nullopt, QStringLiteral("%1: takes no value").arg(flag)};
        }
        return {std::nullopt, QStringLiteral("unknown option \"%1\"").arg(arg)};
    }
    if (options.help || options.version)
        return {options, {}};
    if (positional.isEmpty())
        return {std::nullopt, QStringLiteral("no port given")};
    if (positional.size() > 1)
        return {
            std::nullopt,
            QStringLiteral("unexpected argument \"%1\": one port at a time").arg(positional.at(1))};
    if (positional.constFirst().isEmpty())
        return {std::nullopt, QStringLiteral("the port name is empty")};
    options.port = positional.constFirst();
    return {options, {}};
}

QString cliUsage()
{
    return QStringLiteral("Usage: psxpad-cli [options] PORT");
}

QString cliHelpText()
{
    return cliUsage() + QStringLiteral(R"(

Polls a PlayStation 2 style gamepad through its adapter on the serial port PORT
(/dev/ttyUSB0, ttyACM0, a simulated port) and prints one line per answer: the
seconds since the port opened, the 8 bytes in decimal and the buttons whose bit
is 1. The first poll goes out 200 ms after opening and one interval later.
At the end a summary goes to standard error: polls sent, answers, polls left
unanswered, and the answer time from the poll's write to the 8th byte.

Options:
  --interval MS  poll every MS milliseconds, 100 to 500 as in the window
                 (default 200). Down to 10 is taken for a bench run, to work an
                 adapter harder and count more polls in less time than the
                 window ever does. An answer takes 1.4 ms on the line at 57600
                 baud plus the adapter's own exchange with the pad, so faster
                 polls would overtake their own answers.
  --count N      stop after N polls (default: until Ctrl-C or SIGTERM)
  --json         one JSON object per answer: time, bytes, id, status, buttons,
                 axes
  --changes      print only the answers that differ from the one before
  -h, --help     show this help and exit
  --version      show the version and exit

Exit status: 0 when every poll was answered, 1 when some were not, or the port
could not be opened or was lost, 2 for a wrong option or value.
)");
}
