// SPDX-License-Identifier: MIT
#include "announcement_folder.h"
#include "key_map.h"
#include "port_announcer.h"
#include "psxpad_version.h"
#include "raw_terminal.h"
#include "sim_controller.h"
#include "sim_options.h"
#include "termination_signals.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace
{

void printError(const QString& text)
{
    std::fprintf(stderr, "psxpad-sim: %s\n", qPrintable(text));
    std::fflush(stderr);
}

void printNote(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
}

// Writes one line per poll received into the log file, when there is one.
void logPolls(SimController& controller, QFile& log)
{
    QObject::connect(&controller, &SimController::pollReceived, &controller, [&log](qint64 us) {
        log.write(QByteArray::number(us) + '\n');
        log.flush();
    });
}

// The simulator's life on stderr: who holds the port, hang-ups and new pairs. A hang-up ends the
// run unless the device is to come back.
void reportEvents(SimController& controller, PortAnnouncer& announcer, bool comesBack)
{
    QObject::connect(
        &controller, &SimController::clientChanged, &controller,
        [&controller](bool open) { printNote(clientNote(open, controller.clientPid())); });
    // The name leaves the device side before the pair closes: the freed pseudo-terminal's number
    // goes at once to the next terminal opened on the machine, and a program that reopened
    // through the name would then talk to that one, another program's device or terminal. While
    // the device is away the name stays, pointing at nothing.
    QObject::connect(&controller, &SimController::hangingUp, &controller, [&announcer, comesBack] {
        if (!comesBack || !announcer.announce(announcer.linkPath() + QStringLiteral(".away")))
            announcer.withdraw();
    });
    QObject::connect(&controller, &SimController::hungUp, &controller, [comesBack] {
        printNote(QStringLiteral("hung up"));
        if (!comesBack)
            QCoreApplication::exit(0);
    });
    QObject::connect(&controller, &SimController::reopened, &controller,
                     [&announcer](const QString& path) {
                         if (!announcer.announce(path)) {
                             printError(announcer.errorString());
                             QCoreApplication::exit(1);
                             return;
                         }
                         printNote(QStringLiteral("port reopened as %1").arg(path));
                     });
    QObject::connect(&controller, &SimController::reopenFailed, &controller,
                     [](const QString& why) {
                         printError(QStringLiteral("cannot open a new pseudo-terminal: ") + why);
                         QCoreApplication::exit(1);
                     });
}

// Keys typed at the simulator's terminal press buttons and move sticks. Lives as long as the
// returned notifier.
std::unique_ptr<QSocketNotifier> listenToKeys(SimController& controller, KeyDecoder& decoder)
{
    auto keys = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    const QByteArray initialReport = controller.report();
    QObject::connect(keys.get(), &QSocketNotifier::activated, &controller,
                     [&controller, &decoder, initialReport, notifier = keys.get()] {
                         char buffer[64];
                         const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
                         if (n <= 0) {
                             notifier->setEnabled(false);
                             return;
                         }
                         QByteArray report = controller.report();
                         bool changed = false;
                         for (const QByteArray& key : decoder.feed(QByteArray(buffer, n))) {
                             const KeyEffect effect = applyKey(report, key, initialReport);
                             if (effect == KeyEffect::Quit)
                                 QCoreApplication::exit(0);
                             changed = changed || effect == KeyEffect::Changed;
                         }
                         if (changed) {
                             controller.setReport(report);
                             printNote(statusLine(report));
                         }
                     });
    return keys;
}

// Serves one device as the options say until a signal, the quit key or the hang-up ends it.
int run(QCoreApplication& app, const SimOptions& options)
{
    std::unique_ptr<QFile> log;
    if (!options.logPath.isEmpty()) {
        log = std::make_unique<QFile>(options.logPath);
        if (!log->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            printError(QStringLiteral("--log: ") + log->errorString());
            return 1;
        }
    }

    TerminationSignals endings;
    if (!endings.isValid()) {
        printError(QStringLiteral("cannot set up signal handling"));
        return 1;
    }
    QObject::connect(&endings, &TerminationSignals::received, &app,
                     [] { QCoreApplication::exit(0); });

    SimController controller(options);
    if (!controller.start()) {
        printError(QStringLiteral("cannot open a pseudo-terminal: ") + controller.errorString());
        return 1;
    }
    const QString folder = options.folder.isEmpty() ? simulatedPortFolder() : options.folder;
    PortAnnouncer announcer(folder, options.name);
    if (!announceOnStdout(announcer, controller.devicePath())) {
        printError(announcer.errorString());
        return 1;
    }

    if (log)
        logPolls(controller, *log);
    reportEvents(controller, announcer, options.reannounceMs >= 0);

    RawTerminal terminal(STDIN_FILENO);
    KeyDecoder decoder;
    std::unique_ptr<QSocketNotifier> keys;
    if (terminal.isActive()) {
        keys = listenToKeys(controller, decoder);
        printNote(statusLine(controller.report()));
    }

    const int code = app.exec();
    keys.reset();
    terminal.restore();
    controller.stop();
    announcer.withdraw();
    return code;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("psxpad-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PSXPAD_VERSION));

    const SimOptionsOrError parsed = parseSimOptions(app.arguments().mid(1));
    if (!parsed.options) {
        printError(parsed.error);
        std::fprintf(stderr, "%s\n(psxpad-sim --help lists the options)\n", qPrintable(simUsage()));
        return 2;
    }
    if (parsed.options->help) {
        std::fprintf(stdout, "%s", qPrintable(simHelpText()));
        return 0;
    }
    if (parsed.options->version) {
        std::fprintf(stdout, "psxpad-sim %s\n", PSXPAD_VERSION);
        return 0;
    }
    return run(app, *parsed.options);
}
