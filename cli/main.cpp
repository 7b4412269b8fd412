// SPDX-License-Identifier: MIT
#include "adapter_conversation.h"
#include "adapter_reports.h"
#include "adapter_text.h"
#include "answer_printer.h"
#include "cli_options.h"
#include "ecomport.h"
#include "extended_run.h"
#include "open_errors.h"
#include "poll_session.h"
#include "psxpad_version.h"
#include "serial_link.h"
#include "stick_stats.h"
#include "stop_requests.h"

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

// Closes the port, the queues dropped: whatever was to go out has been answered by now.
void closeLink(SerialLink& link)
{
    try {
        link.close();
    } catch (const EComPort&) {
        // The queues could not be discarded; the port is closed all the same.
    }
}

// The options that need psxpad's own adapter: a conversation of requests and framed answers
// instead of the plain run's polls.
int runWithAdapter(SerialLink& link, StopRequests& stops, const CliOptions& options)
{
    QElapsedTimer clock;
    clock.start();
    AdapterConversation adapter(link, clock);
    QObject::connect(&stops, &StopRequests::requested, &adapter, &AdapterConversation::stop);
    adapter.portOpened();
    int code = 0;
    if (options.info) {
        code = reportInfo(adapter, options.port, printReport, printNote);
    } else if (options.sweep) {
        code = reportSweep(adapter, options.port, printReport, printNote);
    } else {
        const auto sticks = options.sticks ? std::make_unique<StickStats>() : nullptr;
        AnswerPrinter printer(options, sticks.get(), printAnswer);
        ExtendedRun run(adapter, options, printer, printNote);
        code = run.run();
        closeLink(link);
        if (run.polled()) {
            printNote(summaryText(run.tally()));
            if (sticks)
                printReport(options.json ? stickJson(*sticks) : stickText(*sticks));
        }
        return code;
    }
    closeLink(link);
    return code;
}

int run(QCoreApplication& app, const CliOptions& options)
{
    StopRequests stops;
    if (!stops.isValid()) {
        printNote("psxpad-cli: cannot set up signal handling\n");
        return 1;
    }
    SerialLink link;
    try {
        link.setPort(options.port);
        link.open();
    } catch (const EComPort& e) {
        printNote(openErrorLine(options.port, e));
        return 1;
    }
    if (options.extendedRun() || options.info || options.sweep)
        return runWithAdapter(link, stops, options);
    const auto sticks = options.sticks ? std::make_unique<StickStats>() : nullptr;
    AnswerPrinter printer(options, sticks.get(), printAnswer);
    PollSession session(link, options, printer, printNote);
    QObject::connect(&stops, &StopRequests::requested, &session, &PollSession::stop);
    QObject::connect(&session, &PollSession::finished, &app, [] { QCoreApplication::exit(0); });
    session.start();
    app.exec();
    printNote(summaryText(session.tally()));
    if (sticks)
        printReport(options.json ? stickJson(*sticks) : stickText(*sticks));
    return exitCodeFor(session.tally());
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const CliOptionsOrError parsed = parseCliOptions(app.arguments().mid(1));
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
    return run(app, *parsed.options);
}
