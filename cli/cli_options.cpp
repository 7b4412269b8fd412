// SPDX-License-Identifier: MIT
#include "cli_options.h"

#include "pad_kinds.h"
#include "psxpad_documents.h"

#include <limits>

namespace
{

constexpr qint64 kCountMax = std::numeric_limits<int>::max();

struct Switch {
    const char* name;
    bool CliOptions::*field;
};
constexpr Switch kSwitches[] = {
    {"--help", &CliOptions::help},           {"-h", &CliOptions::help},
    {"--version", &CliOptions::version},     {"--json", &CliOptions::json},
    {"--changes", &CliOptions::changesOnly}, {"--active-high", &CliOptions::activeHigh},
    {"--sticks", &CliOptions::sticks},       {"--info", &CliOptions::info},
    {"--pressure", &CliOptions::pressure},   {"--sweep", &CliOptions::sweep},
    {"--fields", &CliOptions::fields},       {"--test", &CliOptions::test},
    {"--slots", &CliOptions::allSlots},
};

// An option that takes a whole number: "--name N" or "--name=N".
struct Number {
    const char* name;
    qint64 minimum;
    qint64 maximum;
    void (*store)(CliOptions& options, qint64 value);
};
constexpr Number kNumbers[] = {
    {"--interval", kIntervalBenchMinMs, kIntervalMaxMs,
     [](CliOptions& o, qint64 ms) {
         o.intervalMs = int(ms);
     }},
    {"--count", 1, kCountMax,
     [](CliOptions& o, qint64 n) {
         o.count = n;
     }},
    {"--slot", CliOptions::kSlotMin, CliOptions::kSlotMax,
     [](CliOptions& o, qint64 n) {
         o.slot = int(n);
     }},
};

// Given as a number only: "+100", " 100" or "1e2" are refused, as a script that writes them is
// most likely not passing what it means.
bool digitsOnly(const QString& value)
{
    if (value.isEmpty())
        return false;
    for (const QChar c : value) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// The options --info, --sweep and --capture have no use for; given with them they would be ignored.
constexpr const char* kRunOnly[] = {"--interval", "--count",       "--json",     "--changes",
                                    "--sticks",   "--active-high", "--pressure", "--motors",
                                    "--fields",   "--slot",        "--slots"};

template <typename Row, std::size_t N> const Row* find(const Row (&rows)[N], const QString& name)
{
    for (const Row& row : rows) {
        if (name == QLatin1String(row.name))
            return &row;
    }
    return nullptr;
}

// Every kind's key, as --kind takes them.
QString testKindKeys()
{
    QStringList keys;
    for (const PadKindRow& row : padKinds())
        if (row.kind != PadKind::None) // no pad is nothing to test
            keys << QLatin1String(row.key);
    return keys.join(QStringLiteral(", "));
}

CliOptionsOrError refuse(const QString& why)
{
    return {std::nullopt, why};
}

} // namespace

CliOptionsOrError parseCliOptions(const QStringList& args)
{
    CliOptions options;
    QStringList positional;
    QStringList given; // each option once: a second one would override or be ignored
    bool onlyPositional = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // Windows' way of asking for help, the same on every system.
        if (!onlyPositional && arg == QLatin1String("/?")) {
            options.help = true;
            continue;
        }
        if (onlyPositional || arg == QLatin1String("-") || !arg.startsWith(u'-')) {
            positional << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            onlyPositional = true;
            continue;
        }
        const qsizetype equals = arg.indexOf(u'=');
        const QString name = equals < 0 ? arg : arg.left(equals);
        const Switch* flag = find(kSwitches, name);
        if (flag && flag->field == &CliOptions::help) {
            options.help = true; // asking twice for help is still asking for help
            continue;
        }
        if ((flag || name == QLatin1String("--motors") || name == QLatin1String("--log") ||
             name == QLatin1String("--capture") || name == QLatin1String("--report") ||
             name == QLatin1String("--kind") || find(kNumbers, name)) &&
            given.contains(name))
            return refuse(QStringLiteral("%1: given twice; give it once").arg(name));
        given << name;
        if (flag && equals < 0) {
            options.*flag->field = true;
            continue;
        }
        if (find(kSwitches, name))
            return refuse(QStringLiteral("%1: takes no value").arg(name));
        QString value;
        const auto takeValue = [&]() -> bool {
            if (equals >= 0)
                value = arg.mid(equals + 1);
            else if (i + 1 < args.size())
                value = args.at(++i); // the next word, whatever it looks like
            else
                return false;
            return true;
        };
        if (name == QLatin1String("--motors")) {
            if (!takeValue())
                return refuse(QStringLiteral("--motors: needs a value"));
            options.motors = parseMotors(value);
            if (!options.motors)
                return refuse(
                    QStringLiteral("--motors: needs small=on|off,large=0..255, got \"%1\"")
                        .arg(value));
            continue;
        }
        if (name == QLatin1String("--log")) {
            if (!takeValue() || value.isEmpty())
                return refuse(QStringLiteral("--log: needs a file"));
            options.logPath = value;
            continue;
        }
        if (name == QLatin1String("--capture")) {
            if (!takeValue() || value.isEmpty())
                return refuse(QStringLiteral("--capture: needs a file"));
            options.capturePath = value;
            continue;
        }
        if (name == QLatin1String("--report")) {
            if (!takeValue() || value.isEmpty())
                return refuse(QStringLiteral("--report: needs a file"));
            options.reportPath = value;
            continue;
        }
        if (name == QLatin1String("--kind")) {
            const PadKindRow* named = takeValue() ? padKindNamed(value.toLatin1()) : nullptr;
            if (!named || named->kind == PadKind::None)
                return refuse(QStringLiteral("--kind: needs one of %1, got \"%2\"")
                                  .arg(testKindKeys(), value));
            options.kindKey = value;
            continue;
        }
        const Number* number = find(kNumbers, name);
        if (!number)
            return refuse(QStringLiteral("unknown option \"%1\"").arg(name));
        if (!takeValue())
            return refuse(QStringLiteral("%1: needs a value").arg(name));
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        if (!digitsOnly(value) || !ok || n < number->minimum || n > number->maximum)
            return refuse(QStringLiteral("%1: needs a whole number from %2 to %3, got \"%4\"")
                              .arg(name)
                              .arg(number->minimum)
                              .arg(number->maximum)
                              .arg(value));
        number->store(options, n);
    }
    if (options.help || options.version)
        return {options, {}};
    const bool capture = !options.capturePath.isEmpty();
    if (int(options.info) + int(options.sweep) + int(capture) > 1)
        return refuse(options.info && options.sweep
                          ? QStringLiteral("--info and --sweep: one at a time")
                          : QStringLiteral("--capture, --info and --sweep: one at a time"));
    if (options.info || options.sweep || capture) {
        const QString reporter = options.info    ? QStringLiteral("--info")
                                 : options.sweep ? QStringLiteral("--sweep")
                                                 : QStringLiteral("--capture");
        for (const char* runOnly : kRunOnly) {
            if (given.contains(QLatin1String(runOnly)))
                return refuse(QStringLiteral("%1 reports and ends: it takes no %2")
                                  .arg(reporter, QLatin1String(runOnly)));
        }
    }
    if (options.slot && options.allSlots)
        return refuse(QStringLiteral("--slot and --slots: one at a time"));
    if (!options.reportPath.isEmpty() && !options.test)
        return refuse(QStringLiteral("--report: is the guided test's; give --test"));
    if (!options.kindKey.isEmpty() && !options.test)
        return refuse(QStringLiteral("--kind: is the guided test's; give --test"));
    if (options.test) {
        if (options.info || options.sweep || capture)
            return refuse(QStringLiteral("--test and %1: one at a time")
                              .arg(options.info    ? QStringLiteral("--info")
                                   : options.sweep ? QStringLiteral("--sweep")
                                                   : QStringLiteral("--capture")));
        // The test polls, sets the motors and the mode itself, and prints its own lines.
        for (const char* runOnly : {"--count", "--json", "--changes", "--sticks", "--pressure",
                                    "--motors", "--slot", "--slots"}) {
            if (given.contains(QLatin1String(runOnly)))
                return refuse(QStringLiteral("--test takes no %1").arg(QLatin1String(runOnly)));
        }
    }
    if (positional.isEmpty())
        return refuse(QStringLiteral("no port given"));
    if (positional.size() > 1)
        return refuse(
            QStringLiteral("unexpected argument \"%1\": one port at a time").arg(positional.at(1)));
    if (positional.constFirst().isEmpty())
        return refuse(QStringLiteral("the port name is empty"));
    options.port = positional.constFirst();
    return {options, {}};
}

std::optional<MotorState> parseMotors(const QString& value)
{
    MotorState motors;
    bool any = false;
    QStringList keys;
    for (const QString& part : value.split(u',')) {
        const qsizetype equals = part.indexOf(u'=');
        const QString key = part.left(equals);
        const QString setting = equals < 0 ? QString() : part.mid(equals + 1);
        if (keys.contains(key))
            return std::nullopt; // "small=on,small=off": which one was meant?
        keys << key;
        if (key == QLatin1String("small") &&
            (setting == QLatin1String("on") || setting == QLatin1String("off"))) {
            motors.small = setting == QLatin1String("on");
        } else if (key == QLatin1String("large")) {
            bool ok = false;
            const int n = setting.toInt(&ok);
            if (!digitsOnly(setting) || !ok || n < 0 || n > 255)
                return std::nullopt;
            motors.large = static_cast<std::uint8_t>(n);
        } else {
            return std::nullopt;
        }
        any = true;
    }
    return any ? std::optional<MotorState>(motors) : std::nullopt;
}

QString cliUsage()
{
    return QStringLiteral("Usage: psxpad-cli [options] PORT");
}

QString cliHelpText()
{
    return cliUsage() + QStringLiteral(R"(

Polls a PlayStation 2 style gamepad through its adapter on the serial port PORT
(/dev/ttyUSB0, ttyACM0, a simulated port; COM3 on Windows) and prints one line
per answer: the seconds since the port opened, the 8 bytes in decimal and the
pressed buttons by name. The first poll goes out 200 ms after opening and one
interval later. At the end a summary goes to standard error: polls sent,
answers, polls left unanswered, and the answer time from the poll's write to
its last byte.

Options:
  --interval MS  poll every MS milliseconds, 100 to 500 as in the window
                 (default 200). Down to 10 is taken for a bench run, to work an
                 adapter harder and count more polls in less time than the
                 window ever does. An answer takes 1.4 ms on the line at 57600
                 baud plus the adapter's own exchange with the pad, so faster
                 polls would overtake their own answers.
  --count N      stop after N polls (default: until Ctrl-C, SIGTERM, or on
                 Windows Ctrl-Break or the console closing)
  --json         one JSON object per answer: time, bytes, id, status, buttons,
                 axes
  --changes      print only the answers that differ from the one before
  --active-high  a pressed button is a 1 bit (an adapter that inverts); a pad
                 itself sends a 0
  --sticks       at the end, per stick axis: centre, noise at rest, lowest and
                 highest value, and the share of the round gate reached (with
                 --json, as one more object: {"sticks":{...}})
  --log FILE     record every byte written to and read from the line in FILE,
                 one line per chunk: its time in microseconds, > or <, the
                 bytes in hexadecimal (line-log.md among the documents)
  -h, --help, /? show this help and exit
  --version      show the version and exit

)"
                                       "With psxpad's own adapter (" PSXPAD_PROTOCOL_INSTALLED R"():
  --info         print the adapter, the pad's kind and mode and the bus
                 counters, and exit
  --pressure     put the pad in analog mode with pressure; each line also
                 carries the 12 pressures after "p", Right, Left, Up, Down,
                 Triangle, Circle, Cross, Square, L1, R1, L2, R2 (JSON:
                 "pressure":{"right":N,...})
  --fields       each line names the pad's kind and gives its fields instead of
                 the 8 bytes: "negcon  twist=128 i=0 ii=255 l=0  start a"
                 (JSON: "kind", "data", "fields", "held"; docs/pad-kinds.md
                 of psxpad's source)
  --slot N       the pad in slot N (1 to 4, A to D) of a multitap alone; each
                 line starts with the slot's letter (JSON: "slot"), and the
                 mode and motors asked go to that pad
  --slots        all four slots at each poll, a line each ("B  empty" for a
                 slot with no pad); with --json one object a poll:
                 {"time":T,"slots":[{"slot":"A","kind":...},...]}, four
                 entries, an empty slot's "kind":"empty"
With psxpad's own adapter every line names the pad's kind after the time
("dualshock2", "negcon", ...; JSON: "kind"), as pad-kinds.md lists them.
  --motors small=on|off,large=0..255
                 run the motors for as long as the run lasts, sent again when
                 the adapter stopped them; they stop when it ends, however it
                 ends
  --sweep        50 full polls at each bus clock the adapter can set: the
                 share answered and how far the bus counters grew per clock;
                 the clock is put back however the sweep ends
  --capture FILE 8 exchanges with the pad as the adapter recorded them: FILE a
                 Value Change Dump of ATT, CLK, CMD, DATA and ACK for a logic
                 analyser's viewer, FILE.txt a table of the bytes and ACKs
                 (docs/diagnosis.md in the sources); the lines are redrawn
                 from the adapter's record, not sampled

The guided test, with any adapter (pressure, motors and the bus with psxpad's):
  --test         step by step through every button, pressure button, stick,
                 motor and bus clock the pad has; each step says what to do
                 and passes or fails by the thresholds of diagnosis.md; keys
                 are lines on standard input (Enter judges the step now, s
                 skips, r repeats, b goes back, y or n for a motor, q ends)
  --report FILE  with --test: the record in FILE.json after every step, and
                 the report as FILE.html and FILE.pdf; a run started again
                 with the same FILE goes on where the last one ended
  --kind KIND    with --test: the pad is of this kind, for one that answers as
                 another does (guitar answers as a DualShock, dance-mat as a
                 digital pad); taken when the pad answers as that kind does


Each option is given once: a repeated one is refused, as is one that --info,
--sweep or --capture would ignore (--json, --count, --interval, ...). Numbers
are digits alone: no sign, no spaces.

Exit status: 0 when every poll was answered, 1 when some were not or came
damaged or without the pressures asked for, or the port could not be opened or
was lost, or the adapter lacks what an option needs, or the --log file cannot
be written; 2
for a wrong option or value. --info: 0 when an adapter answered. --sweep: 0
when the highest clock answered every poll. --capture: 0 when every exchange
was recorded and both files written. --test: 0 when every step was done and
none failed.
)");
}
