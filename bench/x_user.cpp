// SPDX-License-Identifier: MIT
#include "x_user.h"

#include <QProcess>

bool xdotool(const QStringList& arguments, QString* firstLine)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (firstLine)
        *firstLine = QString::fromLocal8Bit(p.readLine()).trimmed();
    return true;
}

QString waitForWindow(const QString& title)
{
    QString window;
    xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--name"), QStringLiteral("^%1$").arg(title)},
            &window);
    return window;
}

bool clickAndType(const QString& window, int x, int y, const QString& text)
{
    QStringList chain{
        QStringLiteral("mousemove"), QStringLiteral("--window"), window,
        QString::number(x),          QString::number(y),         QStringLiteral("click"),
        QStringLiteral("1")};
    if (!text.isEmpty())
        chain << QStringLiteral("key") << QStringLiteral("ctrl+a") << QStringLiteral("type")
              << QStringLiteral("--delay") << QStringLiteral("20") << text;
    return xdotool(chain);
}
