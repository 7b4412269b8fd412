// SPDX-License-Identifier: MIT
#include "stdin_lines.h"

#include <iostream>
#include <string>
#include <thread>

StdinLines& StdinLines::start()
{
    static StdinLines* const lines = [] {
        auto* made = new StdinLines;
        std::thread([made] {
            std::string text;
            while (std::getline(std::cin, text)) {
                const QString line = QString::fromLocal8Bit(text).trimmed();
                QMetaObject::invokeMethod(
                    made, [made, line] { emit made->line(line); }, Qt::QueuedConnection);
            }
            QMetaObject::invokeMethod(
                made, [made] { emit made->ended(); }, Qt::QueuedConnection);
        }).detach();
        return made;
    }();
    return *lines;
}
