// SPDX-License-Identifier: MIT
#pragma once

#include "cli_run.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// psxpad-cli.exe under wine, against the devices run_wine_test.sh starts: each one's wine COM
// port is named in PSXPAD_TEST_<DEVICE>.

inline QString portOf(const char* device)
{
    return qEnvironmentVariable(QByteArray("PSXPAD_TEST_") + device);
}

// A Windows console program ends its lines with CR LF in text mode, as Windows programs do; the
// tests read them as lines.
inline CliRun runOnWindows(const QStringList& arguments)
{
    CliRun run = runCli(arguments, 60000);
    for (QByteArray& line : run.out) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    run.err.replace("\r\n", "\n");
    return run;
}
