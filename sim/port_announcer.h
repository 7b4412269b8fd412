// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Makes a device findable under a fixed name: a symbolic link <folder>/<name>, repointed
// atomically so that a reader never finds the name missing, and removed on destruction. While
// the name is held, <name>.lock carries an open-file-description lock, which the kernel drops
// with the process however it ends: a reader tells a live port from a killed simulator's by it.
class PortAnnouncer
{
public:
    PortAnnouncer(const QString& folder, const QString& name);
    ~PortAnnouncer();
    PortAnnouncer(const PortAnnouncer&) = delete;
    PortAnnouncer& operator=(const PortAnnouncer&) = delete;

    // Creates the folder when missing (mode 0700, parents as needed), takes the name's lock and
    // points the link at devicePath. Returns false and sets errorString() when the folder or the
    // one above it is not a directory of this user that only this user may write (above it, a
    // sticky folder of root such as /tmp will do: nobody else can replace the folder there), when
    // a running announcer holds the name, when the name is taken by something that is not a
    // symbolic link, or on any system error. A link left behind by one that is gone is replaced.
    bool announce(const QString& devicePath);
    // Removes the link if it still points where it was last pointed, and gives up the name.
    void withdraw();
    // While the device is away the link points at a path that never exists, so an open fails as
    // for an unplugged adapter. Left on the closed pseudo-terminal, it would lead whoever reopens
    // it to the next program the kernel gives that terminal's number. The name stays held.
    bool markAway();

    QString linkPath() const;
    QString lockPath() const;
    QString errorString() const { return m_error; }

    // A plain file name: not empty, no slash, not "." or "..".
    static bool isValidName(const QString& name);

private:
    bool prepareFolder();
    bool checkFolder(const QString& path, bool stickyRootWillDo);
    bool takeName();
    void releaseName();
    bool fail(const QString& what, int error);

    QString m_folder;
    QString m_name;
    QString m_target;
    QString m_error;
    int m_lockFd = -1;
};

// Announces devicePath and prints the link's path as the first line on stdout, where the
// programs and scripts that start a simulator wait for it. False, with the announcer's
// errorString() set, when the announcement failed.
bool announceOnStdout(PortAnnouncer& announcer, const QString& devicePath);
