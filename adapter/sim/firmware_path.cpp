// SPDX-License-Identifier: MIT
#include "firmware_path.h"

#include <QCoreApplication>
#include <QFileInfo>

QString defaultFirmwarePath()
{
    const QString installed = QCoreApplication::applicationDirPath() +
                              QStringLiteral("/../share/psxpad/psxpad-adapter.elf");
    if (QFileInfo::exists(installed))
        return QFileInfo(installed).canonicalFilePath();
    return QStringLiteral(PSXPAD_ADAPTER_BUILT_FIRMWARE);
}
