// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>

#include <sys/types.h>
#include <time.h>

// What a port name stood for at one moment: every link on the way and the node at the end, each
// as the file it was. Comparing two tells whether the name was made anew in between.
class NameIdentity
{
public:
    static NameIdentity of(const QByteArray& path);

    // Whether the name now leads to something made since `before` (a replugged adapter, a
    // simulator announcing again) that may be reopened unasked. A pseudo-terminal never does: its
    // number goes to the next program that asks for one.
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
