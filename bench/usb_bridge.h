// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <sys/types.h>

// Between a device's port and the tool, as a USB serial bridge passes the bytes on: what the
// device sends is gathered and handed to the host once a millisecond, in one piece, as the
// bridge's packets reach it at each frame of the bus; what the tool writes goes straight on.
// In a process of its own, so that its work is not the tool's; it ends with its owner.
class UsbBridge
{
public:
    UsbBridge() = default;
    ~UsbBridge();
    UsbBridge(const UsbBridge&) = delete;
    UsbBridge& operator=(const UsbBridge&) = delete;

    // Opens devicePort as a program does and forks the bridge; false, with error() saying why,
    // when it could not.
    bool start(const QString& devicePort);
    // The port the tool opens.
    QString port() const { return m_port; }
    QString error() const { return m_error; }

private:
    pid_t m_pid = 0;
    QString m_port;
    QString m_error;
};
