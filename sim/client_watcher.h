// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// Notices a program opening and closing a device by looking for it among the open files of the
// processes in /proc. The pseudo-terminal gives no such event, and the port must look idle while
// only the simulator itself holds the device side.
class ClientWatcher : public QObject
{
    Q_OBJECT
public:
    explicit ClientWatcher(QObject* parent = nullptr);

    // ignoredFd: a descriptor of this process on the device that is not a client (the one kept
    // open by the pair). intervalMs 0: no timer of its own, for a program that runs its own loop
    // and calls check() from it.
    void watch(const QString& devicePath, int ignoredFd, int intervalMs = 150);
    void stop();
    // Looks once, and tells what changed since the last look.
    void check();

    bool isOpen() const { return m_pid > 0; }
    qint64 pid() const { return m_pid; }

    // The first process, other than the ignored descriptor of this one, that has devicePath open;
    // 0 when none. preferredPid is looked at first, which keeps the common case to one process.
    static qint64 findHolder(const QByteArray& devicePath, int ignoredFd, qint64 preferredPid = 0);

signals:
    void clientChanged(bool open, qint64 pid);

private:
    QTimer m_timer;
    QByteArray m_path;
    int m_ignoredFd = -1;
    qint64 m_pid = 0;
};

// What the simulators print when a program opens or closes their port.
QString clientNote(bool open, qint64 pid);
