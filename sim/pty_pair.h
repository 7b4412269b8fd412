// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// A pseudo-terminal standing in for a serial adapter. The controller side is the master; the
// device side (the slave) is what a program opens as its port. The device side is kept open here
// too, so that the master never sees a hang-up while no program holds the port.
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // Opens a new pair in raw mode, no echo. Returns false and sets errorString() on failure.
    bool open();
    void close();
    bool isOpen() const { return m_master >= 0; }

    // What the controller side wrote and no program read is dropped: answers nobody took must
    // not greet the next program that opens the port.
    void discardUnread();

    int masterFd() const { return m_master; }
    int deviceFd() const { return m_device; }
    // The device side's path, e.g. /dev/pts/7.
    QString devicePath() const { return m_devicePath; }
    QString errorString() const { return m_error; }

private:
    int m_master = -1;
    int m_device = -1;
    QString m_devicePath;
    QString m_error;
};
