// SPDX-License-Identifier: MIT
#include "adapter_run.h"
#include "adapter_text.h"
#include "answer_printer.h"
#include "capture_report.h"
#include "cli_options.h"
#include "ecomport.h"
#include "guided_report.h"
#include "info_report.h"
#include "line_log.h"
#include "open_errors.h"
#include "port_argument.h"
#include "psxpad_version.h"
#include "serial_link.h"
#include "stick_stats.h"
#include "stop_requests.h"
#include "sweep_report.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace
{

void printNote(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    std::fflush(stderr);
}

// Each answer reaches a pipe as soon as it is there, not when a buffer fills.
bool printAnswer(const QByteArray& line)
{
    const std::size_t n = std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    return n == std::size_t(line.size()) && std::fflush(stdout) == 0;
}

void printReport(const QByteArray& lines)
{
    printAnswer(lines);
}

std::unique_ptr<AdapterReport> reportFor(const CliOptions& options)
{
    if (options.info)
        return std::make_unique<InfoReport>(printReport);
    if (options.sweep)
        return std::make_unique<SweepReport>(printReport);
    if (!options.capturePath.isEmpty())
        return std::make_unique<CaptureReport>(options.capturePath);
    if (options.test)
        return std::make_unique<GuidedReport>(options, printReport);
    return nullptr;
}

int run(QCoreApplication& app, const CliOptions& options)
{
    StopRequests stops;
    if (!stops.isValid()) {
        printNote("psxpad-cli: cannot set up signal handling\n");
        return 1;
    }
    LineLog log;
    if (!options.logPath.isEmpty() && !log.open(options.logPath)) {
        printNote("psxpad-cli: cannot write the line log " + options.logPath.toLocal8Bit() + ": " +
                  log.error().toLocal8Bit() + "\n");
        return 1;
    }
    SerialLink link;
    if (!options.logPath.isEmpty())
        link.setTap(&log);
    try {
        link.setPort(options.port);
        link.open();
    } catch (const EComPort& e) {
        printNote(openErrorLine(options.port, e));
        return 1;
    }
    const auto sticks = options.sticks ? std::make_unique<StickStats>() : nullptr;
    AnswerPrinter printer(options, sticks.get(), printAnswer);
    AdapterRun run(link, options, printer, printNote, reportFor(options));
    QObject::connect(&stops, &StopRequests::requested, &run, &AdapterRun::stop);
    QObject::connect(&run, &AdapterRun::finished, &app, [] { QCoreApplication::exit(0); });
    run.start();
    app.exec();
    if (run.polled()) {
        printNote(summaryText(run.tally()));
        if (sticks)
            printReport(options.json ? stickJson(*sticks) : stickText(*sticks));
    }
    return run.exitCode();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const CliOptionsOrError parsed = parseCliOptions(args);
    if (!parsed.options) {
        std::fprintf(stderr, "psxpad-cli: %s\n%s\n(psxpad-cli --help lists the options)\n",
                     qPrintable(parsed.error), qPrintable(cliUsage()));
        return 2;
    }
    if (parsed.options->help) {
        std::fputs(qPrintable(cliHelpText()), stdout);
        return 0;
    }
    if (parsed.options->version) {
        std::fputs("psxpad-cli " PSXPAD_VERSION "\n", stdout);
        return 0;
    }
    CliOptions options = *parsed.options;
    options.port = portFromArguments(argc, argv, options.port);
    return run(app, options);
}
