// SPDX-License-Identifier: MIT
#include "cli_options.h"
#include "ecomport.h"
#include "open_errors.h"
#include "poll_session.h"
#include "psxpad_version.h"
#include "serial_link.h"
#include "stop_requests.h"

#include <QCoreApplication>

#include <cstdio>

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

PollSession::Settings settingsFrom(const CliOptions& options)
{
    PollSession::Settings s;
    s.port = options.port;
    s.intervalMs = options.intervalMs;
    s.count = options.count;
    s.format = options.json ? PollSession::Format::Json : PollSession::Format::Text;
    s.changesOnly = options.changesOnly;
    return s;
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
    PollSession session(link, settingsFrom(options), printAnswer, printNote);
    QObject::connect(&stops, &StopRequests::requested, &session, &PollSession::stop);
    QObject::connect(&session, &PollSession::finished, &app, [] { QCoreApplication::exit(0); });
    session.start();
    app.exec();
    printNote(summaryText(session.tally()));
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
