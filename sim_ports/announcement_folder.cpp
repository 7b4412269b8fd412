// SPDX-License-Identifier: MIT
#include "announcement_folder.h"

#include <unistd.h>

QString simulatedPortFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return runtime + QStringLiteral("/psxpad/ports");
    return QStringLiteral("/tmp/psxpad-%1/ports").arg(::getuid());
}
