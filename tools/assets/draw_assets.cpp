// SPDX-License-Identifier: MIT
#include "computer_icon.h"
#include "controller_picture.h"
#include "icon_file.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QTextStream>

namespace
{

constexpr int kDesktopIconSizes[] = {48, 64, 128};

bool save(const QImage& image, const QString& path, const QByteArray& format, int quality)
{
    QImageWriter writer(path, format);
    if (quality >= 0)
        writer.setQuality(quality);
    // The window decodes the picture with a plain baseline decoder.
    writer.setProgressiveScanWrite(false);
    writer.setOptimizedWrite(false);
    if (writer.write(image))
        return true;
    QTextStream(stderr) << path << ": " << writer.errorString() << '\n';
    return false;
}

// Every frame the drawing has, each drawn at its own size, for Explorer, the taskbar and the
// Start menu to pick from.
bool saveWindowsIcon(const QDir& dir)
{
    QList<QImage> frames;
    for (const int size : computerIconSizes())
        frames.append(drawComputerIcon(size));
    const QByteArray icon = iconFile(frames);
    const QString path = dir.filePath(QStringLiteral("windows/psxpad.ico"));
    QFile file(path);
    if (!icon.isEmpty() && QDir().mkpath(dir.filePath(QStringLiteral("windows"))) &&
        file.open(QIODevice::WriteOnly) && file.write(icon) == icon.size())
        return true;
    QTextStream(stderr) << path << ": "
                        << (icon.isEmpty() ? QStringLiteral("no icon drawn") : file.errorString())
                        << '\n';
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Nothing is shown; painting needs a GUI application but no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QStringList args = app.arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: psxpad-draw-assets <folder>\n";
        return 2;
    }
    const QDir dir(args.at(1));
    if (!dir.exists() && !QDir().mkpath(dir.path())) {
        QTextStream(stderr) << dir.path() << ": cannot create the folder\n";
        return 1;
    }
    const bool picture =
        save(drawControllerPicture(), dir.filePath(QStringLiteral("controller.jpg")), "jpeg", 90);
    bool icons = save(drawComputerIcon(), dir.filePath(QStringLiteral("psxpad.png")), "png", -1);
    // Desktops and software centres ask for larger icons than the window's.
    for (const int size : kDesktopIconSizes)
        icons &= save(drawComputerIcon(size),
                      dir.filePath(QStringLiteral("psxpad-%1.png").arg(size)), "png", -1);
    icons &= saveWindowsIcon(dir);
    return picture && icons ? 0 : 1;
}
