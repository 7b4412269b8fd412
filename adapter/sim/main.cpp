// SPDX-License-Identifier: MIT
#include "adapter_session.h"
#include "announcement_folder.h"
#include "avr_board.h"
#include "firmware_path.h"
#include "key_map.h"
#include "monotonic_clock.h"
#include "multitap_model.h"
#include "pad_model.h"
#include "pad_options.h"
#include "port_announcer.h"
#include "psxpad_version.h"
#include "pty_pair.h"
#include "raw_terminal.h"
#include "report_text.h"
#include "signal_pipe.h"
#include "sim_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

namespace
{

// Simulated time the firmware gets to switch its receiver on before the port is announced;
// a board that has not done so by then is not going to.
constexpr double kBootLimitUs = 100000;
constexpr std::uint32_t kMinClockHz = 1000000;
constexpr std::uint32_t kMaxClockHz = 20000000;

void printError(const QString& text)
{
    std::fprintf(stderr, "psxpad-adapter-sim: %s\n", qPrintable(text));
    std::fflush(stderr);
}

QString adapterKeyHelp()
{
    return QStringLiteral(
        "  p            unplug the pad / plug it in again (it comes back digital)\n"
        "  m            reset the pad to digital mode, as its own reset would\n"
        "  z            the pad's Analog button (ignored while the mode is locked)\n"
        "  3 4 5 6      buttons pressed by key read pressure 1, 64, 128 or 255\n");
}

} // namespace

int main(int argc, char* argv[])
{
    // First of all, so that a signal during start-up waits in the pipe for the loop.
    SignalPipe endings;

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("psxpad-adapter-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PSXPAD_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral(
            "Simulated adapter: the adapter's firmware on a simulated ATmega328P at "
            "16 MHz (--clock), paced to the wall clock, with a controller on its SPI pins and "
            "its serial line on a pseudo-terminal announced as a port; the first line "
            "on stdout is the port's path.\n\n") +
        keyHelpText() + adapterKeyHelp() + u'\n' + padKindHelp());
    parser.addHelpOption();
    parser.addVersionOption();
    const QList<QCommandLineOption> options = {
        {QStringLiteral("firmware"),
         QStringLiteral("The firmware's ELF image (default %1).").arg(defaultFirmwarePath()),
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
        {QStringLiteral("slots"),
         QStringLiteral("A multitap in the socket instead of one pad, with these four kinds in "
                        "its slots A to D (none: empty), e.g. dualshock2,none,mouse,negcon. The "
                        "other pad options then do not apply."),
         QStringLiteral("KIND,KIND,KIND,KIND")},
        {QStringLiteral("field"),
         QStringLiteral("Fields of the pad's kind, as listed below, any subset: KEY=N,... "
                        "(e.g. --pad negcon --field twist=200,i=30). Fields named as sticks "
                        "otherwise follow the report's sticks, the others rest."),
         QStringLiteral("KEY=N,...")},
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
        {QStringLiteral("no-pad"), QStringLiteral("Start with no pad plugged in (--pad none).")},
        {QStringLiteral("digital-only"),
         QStringLiteral("A pad without an analogue mode: it ignores configuration (--pad "
                        "digital).")},
        {QStringLiteral("name"), QStringLiteral("Name of the announced port (a plain file name)."),
         QStringLiteral("NAME"), QStringLiteral("psxpad-adapter0")},
        {QStringLiteral("folder"),
         QStringLiteral("Announce in DIR instead of the usual folder of simulated ports."),
         QStringLiteral("DIR")},
    };
    parser.addOptions(options);
    // A wrong option is a usage error, as for the other programs: exit code 2, not the parser's 1.
    if (!parser.parse(QCoreApplication::arguments())) {
        printError(parser.errorText());
        std::fputs(qPrintable(QStringLiteral("Usage: %1 [options]; --help lists them.\n")
                                  .arg(QCoreApplication::applicationName())),
                   stderr);
        return 2;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    if (!parser.positionalArguments().isEmpty()) {
        printError(
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments()[0]));
        return 2;
    }
    if (!endings.isValid()) {
        printError(QStringLiteral("cannot set up signal handling"));
        return 1;
    }

    QByteArray report = defaultReport();
    if (parser.isSet(QStringLiteral("report"))) {
        QString error;
        const auto parsed = parseReport(parser.value(QStringLiteral("report")), &error);
        if (!parsed) {
            printError(QStringLiteral("--report: ") + error);
            return 2;
        }
        report = *parsed;
    }
    std::uint32_t clock = AvrBoard::kDefaultFrequency;
    if (parser.isSet(QStringLiteral("clock"))) {
        bool ok = false;
        const uint value = parser.value(QStringLiteral("clock")).toUInt(&ok);
        // The ATmega328P runs at 20 MHz at most; its factory setting, 1 MHz from the internal
        // oscillator, is the slowest board worth simulating.
        if (!ok || value < kMinClockHz || value > kMaxClockHz) {
            printError(
                QStringLiteral("--clock needs a whole number of Hz from %1 to %2, got \"%3\"")
                    .arg(kMinClockHz)
                    .arg(kMaxClockHz)
                    .arg(parser.value(QStringLiteral("clock"))));
            return 2;
        }
        clock = value;
    }
    PadKindChoice padKind;
    if (parser.isSet(QStringLiteral("pad"))) {
        const auto parsed = parsePadKind(parser.value(QStringLiteral("pad")));
        if (!parsed) {
            printError(QStringLiteral("--pad needs one of %1, got \"%2\"")
                           .arg(padKindKeys(), parser.value(QStringLiteral("pad"))));
            return 2;
        }
        padKind = *parsed;
    }
    FieldSet fields;
    if (parser.isSet(QStringLiteral("field"))) {
        QString error;
        const auto parsed =
            parseFields(parser.value(QStringLiteral("field")), padKind.kind, &error);
        if (!parsed) {
            printError(QStringLiteral("--field: ") + error);
            return 2;
        }
        fields = *parsed;
    }
    PressureSet pressures;
    if (parser.isSet(QStringLiteral("pressure"))) {
        QString error;
        const auto parsed = parsePressures(parser.value(QStringLiteral("pressure")), &error);
        if (!parsed) {
            printError(QStringLiteral("--pressure: ") + error);
            return 2;
        }
        pressures = *parsed;
    }
    std::uint32_t maxBusClock = 0;
    if (parser.isSet(QStringLiteral("max-clock"))) {
        bool ok = false;
        maxBusClock = parser.value(QStringLiteral("max-clock")).toUInt(&ok);
        if (!ok || maxBusClock == 0) {
            printError(QStringLiteral("--max-clock needs a whole number of Hz above 0, got \"%1\"")
                           .arg(parser.value(QStringLiteral("max-clock"))));
            return 2;
        }
    }
    PadModel::Fault fault = PadModel::Fault::None;
    if (parser.isSet(QStringLiteral("fault"))) {
        const auto parsed = parseFault(parser.value(QStringLiteral("fault")));
        if (!parsed) {
            printError(QStringLiteral("--fault needs drop-5a, short, no-ack or none, got \"%1\"")
                           .arg(parser.value(QStringLiteral("fault"))));
            return 2;
        }
        fault = *parsed;
    }
    const QString name = parser.value(QStringLiteral("name"));
    if (!PortAnnouncer::isValidName(name)) {
        printError(QStringLiteral("--name needs a plain file name, got \"%1\"").arg(name));
        return 2;
    }
    const QString folder = parser.isSet(QStringLiteral("folder"))
                               ? parser.value(QStringLiteral("folder"))
                               : simulatedPortFolder();
    const bool erased = parser.isSet(QStringLiteral("erased"));
    if (erased &&
        (!parser.isSet(QStringLiteral("bootloader")) || parser.isSet(QStringLiteral("firmware")))) {
        printError(QStringLiteral("--erased needs --bootloader, and no --firmware"));
        return 2;
    }
    const QString firmware = erased ? QString()
                             : parser.isSet(QStringLiteral("firmware"))
                                 ? parser.value(QStringLiteral("firmware"))
                                 : defaultFirmwarePath();

    std::optional<SlotKinds> slotKinds;
    if (parser.isSet(QStringLiteral("slots"))) {
        QString error;
        slotKinds = parseSlots(parser.value(QStringLiteral("slots")), &error);
        if (!slotKinds) {
            printError(QStringLiteral("--slots: ") + error);
            return 2;
        }
    }

    PadModel pad(report);
    pad.setKind(padKind.kind);
    for (const auto& [key, value] : fields)
        pad.setField(key, value);
    pad.setConnected(padKind.plugged && !parser.isSet(QStringLiteral("no-pad")));
    pad.setDigitalOnly(parser.isSet(QStringLiteral("digital-only")));
    for (int i = 0; i < PadModel::kPressureCount; ++i) {
        if (pressures[i])
            pad.setPressure(i, *pressures[i]);
    }
    pad.setMaxClockHz(maxBusClock);
    pad.setFault(fault);
    if (slotKinds) {
        auto multitap = std::make_unique<MultitapModel>();
        for (int slot = 0; slot < MultitapModel::kSlots; ++slot) {
            if (const auto kind = (*slotKinds)[std::size_t(slot)]) {
                auto slotPad = std::make_unique<PadModel>(report);
                slotPad->setKind(*kind);
                multitap->setPad(slot, std::move(slotPad));
            }
        }
        pad.setMultitap(std::move(multitap));
    }
    AvrBoard board(pad, clock);
    if (!board.load(firmware)) {
        printError(board.errorString());
        return 1;
    }
    if (parser.isSet(QStringLiteral("bootloader")) &&
        !board.loadBootLoader(parser.value(QStringLiteral("bootloader")))) {
        printError(board.errorString());
        return 1;
    }
    // Bytes that reach a board before its receiver is on are lost; a port announced only then
    // lets a client's first poll count.
    const std::uint64_t bootLimit = board.usToCycles(kBootLimitUs);
    while (!board.receiverEnabled() && board.cycle() < bootLimit &&
           board.runUntil(board.cycle() + 16)) {
    }
    if (const QString stopped = board.stopReason(); !stopped.isEmpty()) {
        printError(stopped);
        return 1;
    }
    if (!board.receiverEnabled()) {
        printError(QStringLiteral("the firmware did not switch its serial receiver on"));
        return 1;
    }

    PtyPair pair;
    if (!pair.open()) {
        printError(QStringLiteral("cannot open a pseudo-terminal: ") + pair.errorString());
        return 1;
    }
    PortAnnouncer announcer(folder, name);
    if (!announceOnStdout(announcer, pair.devicePath())) {
        printError(announcer.errorString());
        return 1;
    }

    RawTerminal terminal(STDIN_FILENO);
    AdapterSession session(board, pad, pair, endings);
    const int code = session.run();
    terminal.restore();
    announcer.withdraw();
    return code;
}
