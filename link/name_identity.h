// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>

#include <sys/types.h>
#include <time.h>

// What a port name stood for at one moment: the name itself and, when it is a symbolic link,
// every link on the way and the node at the end, each as the file it was (device, inode, change
// time, and a link's text). A node that is removed and made again is a different file, even under
// the same name and with the same inode number, so comparing two of these tells whether the name
// was created anew in between.
class NameIdentity
{
public:
    static NameIdentity of(const QByteArray& path);

    // Whether the name now stands for something made since `before`, which may be reopened
    // without asking. The first file on the way that differs decides: a link made anew (a
    // simulator announcing its port again, a udev link after a replug) or a device node made anew
    // (a USB adapter plugged back in) does. A pseudo-terminal never does by itself: its number is
    // handed to the next program that asks for one, so a new node under an old name is another
    // program's terminal.
    bool isCreatedAnewSince(const NameIdentity& before) const;

private:
    struct File {
        dev_t dev = 0;
        ino_t ino = 0;
        timespec ctime{};
        bool link = false;
        bool pseudoTerminal = false;
        QByteArray target;

        bool sameFileAs(const File& other) const;
    };

    QList<File> m_chain;
    bool m_complete = false;
};
