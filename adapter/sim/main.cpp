// SPDX-License-Identifier: MIT
#include "adapter_session.h"
#include "avr_board.h"
#include "firmware_path.h"
#include "key_map.h"
#include "monotonic_clock.h"
#include "pad_model.h"
#include "port_announcer.h"
#include "port_folder.h"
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
        "  m            reset the pad to digital mode, as its own reset would\n");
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
        keyHelpText() + adapterKeyHelp());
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
        {QStringLiteral("no-pad"), QStringLiteral("Start with no pad plugged in.")},
        {QStringLiteral("digital-only"),
         QStringLiteral("A pad without an analogue mode: it ignores configuration.")},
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
    const QString name = parser.value(QStringLiteral("name"));
    if (!PortAnnouncer::isValidName(name)) {
        printError(QStringLiteral("--name needs a plain file name, got \"%1\"").arg(name));
        return 2;
    }
    const QString folder = parser.isSet(QStringLiteral("folder"))
                               ? parser.value(QStringLiteral("folder"))
                               : simulatedPortFolder();
    const QString firmware = parser.isSet(QStringLiteral("firmware"))
                                 ? parser.value(QStringLiteral("firmware"))
                                 : defaultFirmwarePath();

    PadModel pad(report);
    pad.setConnected(!parser.isSet(QStringLiteral("no-pad")));
    pad.setDigitalOnly(parser.isSet(QStringLiteral("digital-only")));
    AvrBoard board(pad, clock);
    if (!board.load(firmware)) {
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
    if (!announcer.announce(pair.devicePath())) {
        printError(announcer.errorString());
        return 1;
    }
    std::fprintf(stdout, "%s\n", qPrintable(announcer.linkPath()));
    std::fflush(stdout);

    RawTerminal terminal(STDIN_FILENO);
    AdapterSession session(board, pad, pair, endings);
    const int code = session.run();
    terminal.restore();
    announcer.withdraw();
    return code;
}
