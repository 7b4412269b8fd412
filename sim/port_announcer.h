#pragma once

#include <QString>

// Makes a device findable under a fixed name: a symbolic link <folder>/<name> to the device path.
// The link is replaced atomically, so a reader never finds the name missing while it is repointed,
// and it is removed on destruction.
class PortAnnouncer
{
public:
    PortAnnouncer(const QString& folder, const QString& name);
    ~PortAnnouncer();
    PortAnnouncer(const PortAnnouncer&) = delete;
    PortAnnouncer& operator=(const PortAnnouncer&) = delete;

    // Creates the folder when missing (mode 0700, parents as needed) and points the link at
    // devicePath. Returns false and sets errorString() when the folder is not a directory of this
    // user that only this user may write, when the name is taken by something that is not a
    // symbolic link, or on any system error.
    bool announce(const QString& devicePath);
    // Removes the link if it still points where it was last pointed.
    void withdraw();

    QString linkPath() const;
    QString errorString() const { return m_error; }

    // A plain file name: not empty, no slash, not "." or "..".
    static bool isValidName(const QString& name);

private:
    bool prepareFolder();
    bool fail(const QString& what, int error);

    QString m_folder;
    QString m_name;
    QString m_target;
    QString m_error;
};
