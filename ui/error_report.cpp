#include "error_report.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>
#include <cstdlib>

namespace
{
bool g_open = false;
std::function<void(QMessageBox&)> g_hook;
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
    if (g_open)
        return;
    g_open = true;
    QMessageBox box(QMessageBox::Critical, title(), text(message),
                    QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    if (g_hook)
        g_hook(box);
    const int answer = box.exec();
    g_open = false;
    if (answer == QMessageBox::Ok)
        return;
    // Leaving through the event loop lets the windows close the port on their way out; before
    // the loop runs there is nothing to unwind.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(kKilledExitCode);
    else
        std::exit(kKilledExitCode);
}

} // namespace ErrorReport
