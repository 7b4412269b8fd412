#include "key_map.h"
#include "port_announcer.h"
#include "port_folder.h"
#include "raw_terminal.h"
#include "report_text.h"
#include "signal_pipe.h"
#include "sim_controller.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>

namespace
{

void printError(const QString& text)
{
    std::fprintf(stderr, "psxpad-sim: %s\n", qPrintable(text));
    std::fflush(stderr);
}

void printStatus(const QByteArray& report)
{
    QStringList pressed;
    for (int i = 0; i < buttonCount; ++i) {
        if (isPressed(report, Button(i)))
            pressed.append(QString::fromLatin1(buttonName(Button(i))));
    }
    std::fprintf(stderr, "report %s%s%s\n", qPrintable(formatReport(report)),
                 pressed.isEmpty() ? "" : "  pressed: ", qPrintable(pressed.join(u' ')));
    std::fflush(stderr);
}

std::optional<int> parseCount(const QCommandLineParser& parser, const QString& name, int minimum)
{
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < minimum) {
        printError(QStringLiteral("--%1 needs a whole number of at least %2, got \"%3\"")
                       .arg(name)
                       .arg(minimum)
                       .arg(parser.value(name)));
        return std::nullopt;
    }
    return value;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("psxpad-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated controller device on a pseudo-terminal. Answers every poll byte "
                       "0x31 with an 8-byte report and announces the port as a symbolic link; the "
                       "first line on stdout is the link's path.\n\n") +
        keyHelpText());
    parser.addHelpOption();
    const QList<QCommandLineOption> options = {
        {QStringLiteral("report"),
         QStringLiteral(
             "Starting report, 8 decimal bytes (default 115,90,255,255,128,128,128,128)."),
         QStringLiteral("B1,...,B8")},
        {QStringLiteral("split"),
         QStringLiteral("Write each answer in chunks of these sizes, the rest as one last chunk."),
         QStringLiteral("N,N,...")},
        {QStringLiteral("gap-ms"), QStringLiteral("Pause between the chunks of one answer."),
         QStringLiteral("MS"), QStringLiteral("0")},
        {QStringLiteral("stray"), QStringLiteral("Write N extra bytes (0) before each answer."),
         QStringLiteral("N"), QStringLiteral("0")},
        {QStringLiteral("silent"), QStringLiteral("Receive polls but never answer.")},
        {QStringLiteral("flood"), QStringLiteral("Write bytes continuously instead of answers.")},
        {QStringLiteral("hangup-after"),
         QStringLiteral("Close the port after N polls (the program sees a hang-up), then exit."),
         QStringLiteral("N"), QStringLiteral("0")},
        {QStringLiteral("reannounce-ms"),
         QStringLiteral("After a hang-up, open a new port MS later under the same name instead of "
                        "exiting."),
         QStringLiteral("MS")},
        {QStringLiteral("log"),
         QStringLiteral("Write one line per poll received: CLOCK_MONOTONIC in microseconds."),
         QStringLiteral("FILE")},
        {QStringLiteral("name"), QStringLiteral("Name of the announced port (a plain file name)."),
         QStringLiteral("NAME"), QStringLiteral("psxpad-sim0")},
        {QStringLiteral("folder"),
         QStringLiteral("Announce in DIR instead of the usual folder of simulated ports."),
         QStringLiteral("DIR")},
    };
    parser.addOptions(options);
    parser.process(app);
    if (!parser.positionalArguments().isEmpty()) {
        printError(
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments()[0]));
        return 2;
    }

    SimOptions sim;
    QString error;
    if (parser.isSet(QStringLiteral("report"))) {
        const auto report = parseReport(parser.value(QStringLiteral("report")), &error);
        if (!report) {
            printError(QStringLiteral("--report: ") + error);
            return 2;
        }
        sim.report = *report;
    }
    if (parser.isSet(QStringLiteral("split"))) {
        const auto sizes = parseSizeList(parser.value(QStringLiteral("split")), &error);
        if (!sizes) {
            printError(QStringLiteral("--split: ") + error);
            return 2;
        }
        sim.splitSizes = *sizes;
    }
    const auto gap = parseCount(parser, QStringLiteral("gap-ms"), 0);
    const auto stray = parseCount(parser, QStringLiteral("stray"), 0);
    const auto hangup = parseCount(parser, QStringLiteral("hangup-after"), 0);
    if (!gap || !stray || !hangup)
        return 2;
    sim.gapMs = *gap;
    sim.strayCount = *stray;
    sim.hangupAfter = *hangup;
    sim.silent = parser.isSet(QStringLiteral("silent"));
    sim.flood = parser.isSet(QStringLiteral("flood"));
    if (parser.isSet(QStringLiteral("reannounce-ms"))) {
        const auto reannounce = parseCount(parser, QStringLiteral("reannounce-ms"), 0);
        if (!reannounce)
            return 2;
        sim.reannounceMs = *reannounce;
    }
    const QString name = parser.value(QStringLiteral("name"));
    if (!PortAnnouncer::isValidName(name)) {
        printError(QStringLiteral("--name needs a plain file name, got \"%1\"").arg(name));
        return 2;
    }
    const QString folder = parser.isSet(QStringLiteral("folder"))
                               ? parser.value(QStringLiteral("folder"))
                               : simulatedPortFolder();

    std::unique_ptr<QFile> log;
    if (parser.isSet(QStringLiteral("log"))) {
        log = std::make_unique<QFile>(parser.value(QStringLiteral("log")));
        if (!log->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            printError(QStringLiteral("--log: ") + log->errorString());
            return 1;
        }
    }

    SignalPipe signalPipe({SIGINT, SIGTERM, SIGHUP});
    if (!signalPipe.isValid()) {
        printError(QStringLiteral("cannot set up signal handling"));
        return 1;
    }
    QObject::connect(&signalPipe, &SignalPipe::received, &app,
                     [](int) { QCoreApplication::exit(0); });

    SimController controller(sim);
    if (!controller.start()) {
        printError(QStringLiteral("cannot open a pseudo-terminal: ") + controller.errorString());
        return 1;
    }
    PortAnnouncer announcer(folder, name);
    if (!announcer.announce(controller.devicePath())) {
        printError(announcer.errorString());
        return 1;
    }
    std::fprintf(stdout, "%s\n", qPrintable(announcer.linkPath()));
    std::fflush(stdout);

    if (log) {
        QObject::connect(&controller, &SimController::pollReceived, &app, [&log](qint64 us) {
            log->write(QByteArray::number(us) + '\n');
            log->flush();
        });
    }
    QObject::connect(&controller, &SimController::clientChanged, &app, [&controller](bool open) {
        if (open)
            std::fprintf(stderr, "port opened by pid %lld\n",
                         static_cast<long long>(controller.clientPid()));
        else
            std::fprintf(stderr, "port closed\n");
        std::fflush(stderr);
    });
    QObject::connect(&controller, &SimController::hungUp, &app, [&announcer, &sim] {
        std::fprintf(stderr, "hung up\n");
        std::fflush(stderr);
        if (sim.reannounceMs < 0) {
            announcer.withdraw();
            QCoreApplication::exit(0);
        }
    });
    QObject::connect(&controller, &SimController::reopened, &app,
                     [&announcer](const QString& path) {
                         if (!announcer.announce(path)) {
                             printError(announcer.errorString());
                             QCoreApplication::exit(1);
                             return;
                         }
                         std::fprintf(stderr, "port reopened as %s\n", qPrintable(path));
                         std::fflush(stderr);
                     });
    QObject::connect(&controller, &SimController::reopenFailed, &app, [](const QString& why) {
        printError(QStringLiteral("cannot open a new pseudo-terminal: ") + why);
        QCoreApplication::exit(1);
    });

    RawTerminal terminal(STDIN_FILENO);
    std::unique_ptr<QSocketNotifier> keys;
    KeyDecoder decoder;
    const QByteArray initialReport = sim.report;
    if (terminal.isActive()) {
        keys = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(keys.get(), &QSocketNotifier::activated, &app, [&] {
            char buffer[64];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                keys->setEnabled(false);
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
                printStatus(report);
            }
        });
        printStatus(controller.report());
    }

    const int code = app.exec();
    keys.reset();
    terminal.restore();
    controller.stop();
    announcer.withdraw();
    return code;
}
