// SPDX-License-Identifier: MIT
#include "error_report.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>
#include <cstdlib>
#include <optional>

namespace
{
bool g_open = false;
bool g_closingDown = false;
std::function<void(QMessageBox&)> g_hook;

struct Waiting {
    QString message;
    std::function<bool()> stillHolds;
};
std::optional<Waiting> g_waiting;

// True when the program goes on: the user chose OK, or the program is ending anyway and the
// answer no longer decides anything.
bool ask(const QString& message)
{
    g_open = true;
    QMessageBox box(QMessageBox::Critical, ErrorReport::title(), ErrorReport::text(message),
                    QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    if (g_hook)
        g_hook(box);
    const int answer = box.exec();
    g_open = false;
    return answer == QMessageBox::Ok || g_closingDown;
}

void endProgram()
{
    // Leaving through the event loop lets the windows close the port on their way out; before
    // the loop runs there is nothing to unwind.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(ErrorReport::kKilledExitCode);
    else
        std::exit(ErrorReport::kKilledExitCode);
}
} // namespace

namespace ErrorReport
{

QString text(const QString& message)
{
    QString m = message;
    if (!m.isEmpty() && !m.endsWith(QLatin1Char('.')))
        m += QLatin1Char('.');
    const QString format = QStringLiteral(
        "%1%2Press OK to ignore and risk data corruption.%3Press Cancel to kill the program.");
    return format.arg(m, QStringLiteral("\r\n\r\n"), QStringLiteral("\r\n"));
}

QString title()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

bool isOpen()
{
    return g_open;
}

void setBoxHook(std::function<void(QMessageBox&)> hook)
{
    g_hook = std::move(hook);
}

void show(const QString& message)
{
    if (g_open || g_closingDown)
        return;
    bool goOn = ask(message);
    while (goOn && g_waiting && !g_closingDown) {
        const Waiting next = std::move(*g_waiting);
        g_waiting.reset();
        if (next.stillHolds())
            goOn = ask(next.message);
    }
    g_waiting.reset();
    if (!goOn)
        endProgram();
}

void showWhenFree(const QString& message, std::function<bool()> stillHolds)
{
    if (g_closingDown)
        return;
    if (g_open) {
        g_waiting = Waiting{message, std::move(stillHolds)};
        return;
    }
    show(message);
}

void closeDown()
{
    g_closingDown = true;
    g_waiting.reset();
}

} // namespace ErrorReport
