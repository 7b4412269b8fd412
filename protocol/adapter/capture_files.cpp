// SPDX-License-Identifier: MIT
#include "capture_files.h"

#include "capture_table.h"
#include "capture_vcd.h"

#include <QSaveFile>

namespace
{
bool writeFile(const QString& path, const QByteArray& bytes, QString* why)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    *why = path + QStringLiteral(": ") + file.errorString();
    return false;
}
} // namespace

QString captureTablePath(const QString& vcdPath)
{
    return vcdPath + QStringLiteral(".txt");
}

bool writeCaptureFiles(const QString& vcdPath, const QList<BusCapture>& exchanges, QString* why)
{
    return writeFile(vcdPath, captureVcd(exchanges), why) &&
           writeFile(captureTablePath(vcdPath), captureTable(exchanges), why);
}
