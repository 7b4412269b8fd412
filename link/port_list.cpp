#include "port_list.h"

#include "port_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

QStringList availablePortNames()
{
    QStringList names;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : ports)
        names << info.systemLocation();

    QStringList simulated;
    const QDir folder(simulatedPortFolder());
    const QFileInfoList entries =
        folder.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // A simulator that died leaves its link behind; exists() follows it to the target.
        if (entry.isSymLink() && entry.exists())
            simulated << entry.absoluteFilePath();
    }
    simulated.sort();
    return names + simulated;
}
