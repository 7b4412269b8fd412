// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Makes a device findable under a fixed name: a symbolic link <folder>/<name> to the device path.
// The link is replaced atomically, so a reader never finds the name missing while it is repointed,
// and it is removed on destruction.
//
// Beside the link, <name>.lock carries an open-file-description lock (F_OFD_SETLK) for as long
// as the announcer holds the name, which tells a live announcement from a link left behind by a
// simulator that was killed. The kernel drops the lock with the process, however it ends, and a
// reader can test it without taking it.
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
