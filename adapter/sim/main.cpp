// SPDX-License-Identifier: MIT
#include "adapter_sim_options.h"
#include "announcement_folder.h"
#include "avr_board.h"
#include "board_at_work.h"
#include "firmware_path.h"
#include "multitap_model.h"
#include "port_announcer.h"
#include "psxpad_version.h"
#include "pty_pair.h"
#include "raw_terminal.h"
#include "signal_pipe.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <unistd.h>

namespace
{

// Simulated time the firmware gets to switch its receiver on before the port is announced;
// a board that has not done so by then is not going to.
constexpr double kBootLimitUs = 100000;

void printError(const QString& text)
{
    std::fprintf(stderr, "psxpad-adapter-sim: %s\n", qPrintable(text));
    std::fflush(stderr);
}

} // namespace

int main(int argc, char* argv[])
{
    // First of all, so that a signal during start-up waits in the pipe for the loop.
    SignalPipe endings;

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("psxpad-adapter-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PSXPAD_VERSION));

    const AdapterSimCommandLine line =
        parseAdapterSimOptions(QCoreApplication::arguments(), defaultFirmwarePath());
    switch (line.action) {
    case AdapterSimCommandLine::Action::Help:
        std::fputs(qPrintable(line.text), stdout);
        return 0;
    case AdapterSimCommandLine::Action::Version:
        std::printf("psxpad-adapter-sim %s\n", PSXPAD_VERSION);
        return 0;
    case AdapterSimCommandLine::Action::Refuse:
        // A usage error, as for the other programs: exit code 2.
        printError(line.text);
        std::fputs("Usage: psxpad-adapter-sim [options]; --help lists them.\n", stderr);
        return 2;
    case AdapterSimCommandLine::Action::Run:
        break;
    }
    if (!endings.isValid()) {
        printError(QStringLiteral("cannot set up signal handling"));
        return 1;
    }
    const AdapterSimOptions& options = line.options;
    const QString folder = options.folder.isEmpty() ? simulatedPortFolder() : options.folder;

    PadModel pad(options.report);
    pad.setKind(options.pad.kind);
    for (const auto& [key, value] : options.fields)
        pad.setField(key, value);
    pad.setConnected(options.pad.plugged);
    pad.setDigitalOnly(options.digitalOnly);
    for (int i = 0; i < PadModel::kPressureCount; ++i) {
        if (options.pressures[i])
            pad.setPressure(i, *options.pressures[i]);
    }
    pad.setMaxClockHz(options.maxBusClockHz);
    pad.setFault(options.fault);
    if (options.multitapSlots) {
        auto multitap = std::make_unique<MultitapModel>();
        for (int slot = 0; slot < MultitapModel::kSlots; ++slot) {
            if (const auto kind = (*options.multitapSlots)[std::size_t(slot)]) {
                auto slotPad = std::make_unique<PadModel>(options.report);
                slotPad->setKind(*kind);
                multitap->setPad(slot, std::move(slotPad));
            }
        }
        pad.setMultitap(std::move(multitap));
    }
    AvrBoard board(pad, options.clockHz);
    board.setAckDelayUs(options.ackDelayUs);
    QFile busLog(options.busLog);
    QByteArray transaction; // the bytes since ATT fell
    if (!options.busLog.isEmpty()) {
        if (!busLog.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            printError(
                QStringLiteral("cannot write %1: %2").arg(options.busLog, busLog.errorString()));
            return 1;
        }
        board.onBusByte = [&transaction](std::uint8_t sent, std::uint8_t reply) {
            if (!transaction.isEmpty())
                transaction += ' ';
            transaction += QByteArray::number(sent, 16).rightJustified(2, '0') + '>' +
                           QByteArray::number(reply, 16).rightJustified(2, '0');
        };
        board.onAttention = [&busLog, &transaction](bool selected, std::uint64_t) {
            if (!selected && !transaction.isEmpty()) {
                busLog.write(transaction.toUpper() + '\n');
                transaction.clear();
            }
        };
    }
    if (!board.load(options.firmware)) {
        printError(board.errorString());
        return 1;
    }
    if (!options.bootLoader.isEmpty() && !board.loadBootLoader(options.bootLoader)) {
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
    PortAnnouncer announcer(folder, options.name);
    if (!announceOnStdout(announcer, pair.devicePath())) {
        printError(announcer.errorString());
        return 1;
    }

    RawTerminal terminal(STDIN_FILENO);
    BoardAtWork atWork(board, pad, pair, endings);
    atWork.setReplugKind(options.replugKind);
    const int code = atWork.run();
    terminal.restore();
    announcer.withdraw();
    return code;
}
