// SPDX-License-Identifier: MIT
#include "sim_options.h"

#include "key_map.h"
#include "port_announcer.h"
#include "report_text.h"

#include <QCommandLineParser>

#include <algorithm>
#include <climits>
#include <iterator>

namespace
{

// One row per flag: adding a fault mode is a field of SimOptions, a row here and its handling in
// the controller. apply returns why the value is refused, or nothing.
struct Flag {
    const char* name;
    const char* shortName; // nullptr: none
    const char* valueName; // nullptr: a switch, which takes no value
    const char* description;
    QString (*apply)(SimOptions& options, const QString& value);
};

QString readCount(int& field, const QString& value, int minimum, int maximum)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!ok || n < minimum || n > maximum)
        return QStringLiteral("needs a whole number from %1 to %2, got \"%3\"")
            .arg(minimum)
            .arg(maximum)
            .arg(value);
    field = n;
    return {};
}

// A value read by one of the report text parsers, which say themselves what is wrong with it.
template <typename T>
QString readParsed(T& field, const QString& value,
                   std::optional<T> (*parse)(const QString&, QString*))
{
    QString error;
    const std::optional<T> parsed = parse(value, &error);
    if (parsed)
        field = *parsed;
    return error;
}

QString readNonEmpty(QString& field, const QString& value, const char* missing)
{
    if (value.isEmpty())
        return QLatin1String(missing);
    field = value;
    return {};
}

template <bool SimOptions::*field> QString turnOn(SimOptions& o, const QString&)
{
    o.*field = true;
    return {};
}

constexpr int kMaxStray = 4096;
constexpr int kMaxGapMs = 10000;
constexpr int kMaxReannounceMs = 600000;
// Far above any serial line's rate: a faster flood is --flood alone.
constexpr int kMaxFloodRate = 10000000;
constexpr int kMaxFloodBlockUs = 1000000;

const Flag kFlags[] = {
    {"report", nullptr, "B1,...,B8",
     "Starting report, 8 decimal bytes (default 115,90,255,255,128,128,128,128).",
     [](SimOptions& o, const QString& v) {
         return readParsed(o.report, v, parseReport);
     }},
    {"split", nullptr, "N,N,...",
     "Write each answer in chunks of these sizes, the rest as one last chunk.",
     [](SimOptions& o, const QString& v) {
         return readParsed(o.splitSizes, v, parseSizeList);
     }},
    {"gap-ms", nullptr, "MS", "Pause between the chunks of one answer (with --split).",
     [](SimOptions& o, const QString& v) {
         return readCount(o.gapMs, v, 0, kMaxGapMs);
     }},
    {"stray", nullptr, "N", "Write N extra bytes (0) before each answer.",
     [](SimOptions& o, const QString& v) {
         return readCount(o.strayCount, v, 0, kMaxStray);
     }},
    {"stray-once", nullptr, "N", "Write N extra bytes (0) once, before the first answer only.",
     [](SimOptions& o, const QString& v) {
         return readCount(o.strayOnceCount, v, 0, kMaxStray);
     }},
    {"silent", nullptr, nullptr, "Receive polls but never answer.", turnOn<&SimOptions::silent>},
    {"flood", nullptr, nullptr, "Write bytes continuously instead of answers.",
     turnOn<&SimOptions::flood>},
    {"flood-rate", nullptr, "BYTES",
     "Flood at BYTES a second (5760: 57600 baud); what the port does not take is lost.",
     [](SimOptions& o, const QString& v) {
         return readCount(o.floodRate, v, 1, kMaxFloodRate);
     }},
    {"flood-block-us", nullptr, "US",
     "With --flood-rate: write what fell due every US microseconds, as USB adapters do.",
     [](SimOptions& o, const QString& v) {
         return readCount(o.floodBlockUs, v, 1, kMaxFloodBlockUs);
     }},
    {"hangup-after", nullptr, "N",
     "Close the port after N polls (the program sees a hang-up), then exit.",
     [](SimOptions& o, const QString& v) {
         return readCount(o.hangupAfter, v, 0, INT_MAX);
     }},
    {"reannounce-ms", nullptr, "MS",
     "After the hang-up, come back MS later as a new port under the same name.",
     [](SimOptions& o, const QString& v) {
         return readCount(o.reannounceMs, v, 0, kMaxReannounceMs);
     }},
    {"log", nullptr, "FILE", "Write one line per poll received: CLOCK_MONOTONIC in microseconds.",
     [](SimOptions& o, const QString& v) {
         return readNonEmpty(o.logPath, v, "needs a file name");
     }},
    {"name", nullptr, "NAME", "Name of the announced port, a plain file name (psxpad-sim0).",
     [](SimOptions& o, const QString& v) {
         if (!PortAnnouncer::isValidName(v))
             return QStringLiteral("needs a plain file name, got \"%1\"").arg(v);
         o.name = v;
         return QString();
     }},
    {"folder", nullptr, "DIR", "Announce in DIR instead of the usual folder of simulated ports.",
     [](SimOptions& o, const QString& v) {
         return readNonEmpty(o.folder, v, "needs a folder");
     }},
    {"help", "h", nullptr, "Show this help and exit.", turnOn<&SimOptions::help>},
    {"version", "v", nullptr, "Show the version and exit.", turnOn<&SimOptions::version>},
};

QString dashed(const QString& name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

const Flag* findFlag(const QString& name)
{
    for (const Flag& flag : kFlags) {
        if (name == QLatin1String(flag.name) ||
            (flag.shortName && name == QLatin1String(flag.shortName)))
            return &flag;
    }
    return nullptr;
}

// A known flag without the value it needs (at the end), or a switch given one ("--silent=1").
std::optional<QString> misusedFlag(const QStringList& args)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--"))
            break;
        if (!arg.startsWith(u'-'))
            continue;
        const qsizetype dashes = arg.startsWith(QLatin1String("--")) ? 2 : 1;
        const qsizetype equals = arg.indexOf(u'=');
        const QString name = arg.mid(dashes, equals < 0 ? -1 : equals - dashes);
        const Flag* flag = findFlag(name);
        if (!flag)
            continue;
        if (!flag->valueName && equals >= 0)
            return QStringLiteral("--%1: takes no value").arg(QLatin1String(flag->name));
        if (flag->valueName && equals < 0) {
            if (i + 1 == args.size())
                return QStringLiteral("--%1: needs a value").arg(QLatin1String(flag->name));
            ++i; // the next word is the value, whatever it looks like
        }
    }
    return std::nullopt;
}

// Flags that each make sense alone but not together; the first that applies is reported.
QString conflict(const SimOptions& o, const QCommandLineParser& parser)
{
    const auto set = [&](const char* name) {
        return parser.isSet(QLatin1String(name));
    };
    if (o.silent && o.flood)
        return QStringLiteral("--silent and --flood exclude each other");
    for (const char* shaping : {"split", "gap-ms", "stray", "stray-once"}) {
        if (set(shaping) && (o.silent || o.flood))
            return QStringLiteral("--%1 shapes answers, which --%2 never sends")
                .arg(QLatin1String(shaping), QLatin1String(o.silent ? "silent" : "flood"));
    }
    if (set("flood-rate") && !o.flood)
        return QStringLiteral("--flood-rate needs --flood: only a flood has a rate");
    if (set("flood-block-us") && !set("flood-rate"))
        return QStringLiteral("--flood-block-us needs --flood-rate: a flood at full speed has no "
                              "blocks");
    if (set("gap-ms") && !set("split"))
        return QStringLiteral("--gap-ms needs --split: an answer in one chunk has no gap");
    if (set("reannounce-ms") && o.hangupAfter == 0)
        return QStringLiteral("--reannounce-ms needs --hangup-after: there is no hang-up to "
                              "come back from");
    return {};
}

} // namespace

SimOptionsOrError parseSimOptions(const QStringList& args)
{
    QCommandLineParser parser;
    for (const Flag& flag : kFlags) {
        QStringList names{QLatin1String(flag.name)};
        if (flag.shortName)
            names.prepend(QLatin1String(flag.shortName));
        if (flag.valueName)
            parser.addOption({names, QString(), QLatin1String(flag.valueName)});
        else
            parser.addOption(QCommandLineOption(names));
    }
    if (!parser.parse(QStringList{QStringLiteral("psxpad-sim")} + args)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return {std::nullopt, QStringLiteral("unknown option \"%1\"").arg(dashed(unknown[0]))};
        return {std::nullopt, misusedFlag(args).value_or(parser.errorText())};
    }
    if (!parser.positionalArguments().isEmpty())
        return {std::nullopt, QStringLiteral("unexpected argument \"%1\"")
                                  .arg(parser.positionalArguments().constFirst())};

    SimOptions options;
    for (const Flag& flag : kFlags) {
        const QString name = QLatin1String(flag.name);
        if (!parser.isSet(name))
            continue;
        const QString error = flag.apply(options, flag.valueName ? parser.value(name) : QString());
        if (!error.isEmpty())
            return {std::nullopt, QStringLiteral("--%1: %2").arg(name, error)};
    }
    if (options.help || options.version)
        return {options, {}};
    if (const QString error = conflict(options, parser); !error.isEmpty())
        return {std::nullopt, error};
    return {options, {}};
}

QString simUsage()
{
    return QStringLiteral("Usage: psxpad-sim [options]");
}

QString simHelpText()
{
    QStringList left;
    qsizetype width = 0;
    for (const Flag& flag : kFlags) {
        QString text =
            flag.shortName ? QStringLiteral("-%1, ").arg(QLatin1String(flag.shortName)) : QString();
        text += QStringLiteral("--") + QLatin1String(flag.name);
        if (flag.valueName)
            text += u' ' + QLatin1String(flag.valueName);
        width = std::max(width, text.size());
        left.append(text);
    }
    QString help = simUsage() + QStringLiteral("\n\n"
                                               "Simulated controller device on a pseudo-terminal. "
                                               "Answers every poll byte\n"
                                               "0x31 with an 8-byte report and announces the port "
                                               "as a symbolic link; the\n"
                                               "first line on stdout is the link's path.\n\n"
                                               "Options:\n");
    for (std::size_t i = 0; i < std::size(kFlags); ++i)
        help +=
            QStringLiteral("  %1  %2\n")
                .arg(left[qsizetype(i)].leftJustified(width), QLatin1String(kFlags[i].description));
    return help + u'\n' + keyHelpText();
}
