// SPDX-License-Identifier: MIT
#include "adapter_sim_options.h"

#include "key_map.h"
#include "port_announcer.h"
#include "report_text.h"
#include "sim_options.h"

#include <QCommandLineParser>

namespace
{

constexpr std::uint32_t kMinClockHz = 1000000;
constexpr std::uint32_t kMaxClockHz = 20000000;
// Beyond a millisecond the ACK would come after the next byte had long started.
constexpr std::uint32_t kMaxAckDelayUs = 1000;

QString adapterKeyHelp()
{
    return QStringLiteral(
        "  p            unplug the pad / plug it in again (it comes back digital)\n"
        "  A B C D      with --slots: unplug that slot's pad / plug one in again\n"
        "  m            reset the pad to digital mode, as its own reset would\n"
        "  z            the pad's Analog button (ignored while the mode is locked)\n"
        "  3 4 5 6      buttons pressed by key read pressure 1, 64, 128 or 255\n");
}

QList<QCommandLineOption> optionList(const QString& defaultFirmware)
{
    return {
        {QStringLiteral("firmware"),
         QStringLiteral("The firmware's ELF image (default %1).").arg(defaultFirmware),
         QStringLiteral("PATH")},
        {QStringLiteral("report"),
         QStringLiteral("The pad's starting buttons and sticks, as 8 decimal bytes of an answer "
                        "(default 115,90,255,255,128,128,128,128); its ID comes from its mode."),
         QStringLiteral("B1,...,B8")},
        {QStringLiteral("clock"),
         QStringLiteral("The board's clock in Hz, 1000000 to 20000000 (default 16000000; 8000000 "
                        "for a 3.3 V Pro Mini). The firmware must have been built for it."),
         QStringLiteral("HZ")},
        {QStringLiteral("bootloader"),
         QStringLiteral("An Intel hex boot loader (such as the Uno's Optiboot) to write into the "
                        "boot section, which then holds the reset vector: the board starts in it, "
                        "and is reset into it whenever a program opens the port, as an Arduino "
                        "is by DTR. The line then carries bytes as the rates of both ends make "
                        "them."),
         QStringLiteral("HEX")},
        {QStringLiteral("erased"),
         QStringLiteral("With --bootloader: no firmware, an erased application flash, until one "
                        "is flashed through the boot loader.")},
        {QStringLiteral("pad"),
         QStringLiteral("The pad: dualshock2 (configuration, pressures, motors; the default), "
                        "dualshock (no pressures), digital (ID 0x41 only), none, or another kind "
                        "of the family, each listed below with its buttons and fields: %1.")
             .arg(padKindKeys()),
         QStringLiteral("KIND")},
        {QStringLiteral("field"),
         QStringLiteral("Fields of the pad's kind, as listed below, any subset: KEY=N,... "
                        "(e.g. --pad negcon --field twist=200,i=30). Fields named as sticks "
                        "otherwise follow the report's sticks, the others rest."),
         QStringLiteral("KEY=N,...")},
        {QStringLiteral("slots"),
         QStringLiteral("A multitap in the socket instead of one pad, with these four kinds in "
                        "its slots A to D (none: empty), e.g. dualshock2,none,mouse,negcon. The "
                        "other pad options then do not apply."),
         QStringLiteral("KIND,KIND,KIND,KIND")},
        {QStringLiteral("pressure"),
         QStringLiteral("Pressures of the 12 pressure-sensitive buttons, 0 to 255, any subset: "
                        "right=N,left=N,up=N,down=N,triangle=N,circle=N,cross=N,square=N,"
                        "l1=N,r1=N,l2=N,r2=N. A button with a pressure above 0 reads as "
                        "pressed."),
         QStringLiteral("NAME=N,...")},
        {QStringLiteral("max-clock"),
         QStringLiteral("The pad misreads a bus clock above HZ: its answers come out garbled "
                        "and unacknowledged (default: no limit)."),
         QStringLiteral("HZ")},
        {QStringLiteral("fault"),
         QStringLiteral(
             "A worn pad: drop-5a (the byte after the ID reads 0xFF), short (it lets "
             "go of the bus after two data bytes), no-ack (a sound pad on a board without "
             "the ACK wire) or none."),
         QStringLiteral("FAULT")},
        {QStringLiteral("ack-delay"),
         QStringLiteral("A slow pad: its ACK comes US microseconds after the end of each byte "
                        "(0 to 1000; default: a few microseconds into the byte)."),
         QStringLiteral("US")},
        {QStringLiteral("bus-log"),
         QStringLiteral("Write every transaction on the pad's bus to FILE, one line each: "
                        "sent>answered for each byte, in hexadecimal."),
         QStringLiteral("FILE")},
        {QStringLiteral("no-pad"), QStringLiteral("Start with no pad plugged in (--pad none).")},
        {QStringLiteral("replug"),
         QStringLiteral("A pad plugged in by key (p, or A to D for a slot of --slots) is one of "
                        "this kind, as when a pad is swapped for another: a key of --pad. "
                        "Without it the same pad comes back (a dualshock2 into an empty slot)."),
         QStringLiteral("KIND")},
        {QStringLiteral("digital-only"),
         QStringLiteral("A pad without an analogue mode: it ignores configuration (--pad "
                        "digital).")},
        {QStringLiteral("name"), QStringLiteral("Name of the announced port (a plain file name)."),
         QStringLiteral("NAME"), QStringLiteral("psxpad-adapter0")},
        {QStringLiteral("folder"),
         QStringLiteral("Announce in DIR instead of the usual folder of simulated ports."),
         QStringLiteral("DIR")},
    };
}

AdapterSimCommandLine refused(const QString& why)
{
    AdapterSimCommandLine line;
    line.action = AdapterSimCommandLine::Action::Refuse;
    line.text = why;
    return line;
}

// A whole number within [low, high], digits only.
std::optional<std::uint32_t> wholeNumber(const QString& text, std::uint32_t low, std::uint32_t high)
{
    if (text.isEmpty() ||
        !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return std::uint32_t(value);
}

} // namespace

AdapterSimCommandLine parseAdapterSimOptions(const QStringList& arguments,
                                             const QString& defaultFirmware)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral(
            "Simulated adapter: the adapter's firmware on a simulated ATmega328P at "
            "16 MHz (--clock), paced to the wall clock, with a controller on its SPI pins and "
            "its serial line on a pseudo-terminal announced as a port; the first line "
            "on stdout is the port's path.\n\n") +
        keyHelpText() + adapterKeyHelp() + u'\n' + padKindHelp());
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addOptions(optionList(defaultFirmware));
    if (!parser.parse(arguments))
        return refused(parser.errorText());
    AdapterSimCommandLine line;
    if (parser.isSet(help)) {
        line.action = AdapterSimCommandLine::Action::Help;
        line.text = parser.helpText();
        return line;
    }
    if (parser.isSet(version)) {
        line.action = AdapterSimCommandLine::Action::Version;
        return line;
    }
    if (!parser.positionalArguments().isEmpty())
        return refused(
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments()[0]));

    AdapterSimOptions& o = line.options;
    const auto value = [&](const char* name) {
        return parser.value(QLatin1String(name));
    };
    const auto isSet = [&](const char* name) {
        return parser.isSet(QLatin1String(name));
    };
    o.report = defaultReport();
    if (isSet("report")) {
        QString error;
        const auto parsed = parseReport(value("report"), &error);
        if (!parsed)
            return refused(QStringLiteral("--report: ") + error);
        o.report = *parsed;
    }
    if (isSet("clock")) {
        // The ATmega328P runs at 20 MHz at most; its factory setting, 1 MHz from the internal
        // oscillator, is the slowest board worth simulating.
        const auto clock = wholeNumber(value("clock"), kMinClockHz, kMaxClockHz);
        if (!clock)
            return refused(
                QStringLiteral("--clock needs a whole number of Hz from %1 to %2, got \"%3\"")
                    .arg(kMinClockHz)
                    .arg(kMaxClockHz)
                    .arg(value("clock")));
        o.clockHz = *clock;
    }
    if (isSet("pad")) {
        const auto parsed = parsePadKind(value("pad"));
        if (!parsed)
            return refused(QStringLiteral("--pad needs one of %1, got \"%2\"")
                               .arg(padKindKeys(), value("pad")));
        o.pad = *parsed;
    }
    if (isSet("field")) {
        QString error;
        const auto parsed = parseFields(value("field"), o.pad.kind, &error);
        if (!parsed)
            return refused(QStringLiteral("--field: ") + error);
        o.fields = *parsed;
    }
    if (isSet("slots")) {
        QString error;
        o.multitapSlots = parseSlots(value("slots"), &error);
        if (!o.multitapSlots)
            return refused(QStringLiteral("--slots: ") + error);
    }
    if (isSet("replug")) {
        const auto parsed = parsePadKind(value("replug"));
        if (!parsed || !parsed->plugged)
            return refused(QStringLiteral("--replug needs a kind of --pad but none, got \"%1\"")
                               .arg(value("replug")));
        o.replugKind = parsed->kind;
    }
    if (isSet("no-pad"))
        o.pad.plugged = false;
    o.digitalOnly = isSet("digital-only");
    if (isSet("pressure")) {
        QString error;
        const auto parsed = parsePressures(value("pressure"), &error);
        if (!parsed)
            return refused(QStringLiteral("--pressure: ") + error);
        o.pressures = *parsed;
    }
    if (isSet("max-clock")) {
        const auto limit = wholeNumber(value("max-clock"), 1, UINT32_MAX);
        if (!limit)
            return refused(QStringLiteral("--max-clock needs a whole number of Hz above 0, got "
                                          "\"%1\"")
                               .arg(value("max-clock")));
        o.maxBusClockHz = *limit;
    }
    if (isSet("fault")) {
        const auto parsed = parseFault(value("fault"));
        if (!parsed)
            return refused(QStringLiteral("--fault needs drop-5a, short, no-ack or none, got "
                                          "\"%1\"")
                               .arg(value("fault")));
        o.fault = *parsed;
    }
    if (isSet("ack-delay")) {
        const auto delay = wholeNumber(value("ack-delay"), 0, kMaxAckDelayUs);
        if (!delay)
            return refused(QStringLiteral("--ack-delay needs a whole number of microseconds from "
                                          "0 to %1, got \"%2\"")
                               .arg(kMaxAckDelayUs)
                               .arg(value("ack-delay")));
        o.ackDelayUs = *delay;
    }
    o.busLog = value("bus-log");
    o.name = value("name");
    if (!PortAnnouncer::isValidName(o.name))
        return refused(QStringLiteral("--name needs a plain file name, got \"%1\"").arg(o.name));
    o.folder = value("folder");
    o.erased = isSet("erased");
    o.bootLoader = value("bootloader");
    if (o.erased && (o.bootLoader.isEmpty() || isSet("firmware")))
        return refused(QStringLiteral("--erased needs --bootloader, and no --firmware"));
    o.firmware = o.erased ? QString() : isSet("firmware") ? value("firmware") : defaultFirmware;
    return line;
}
