// SPDX-License-Identifier: MIT
// Writes the documentation's labelled picture of the monitor window: a screenshot of it with
// each shape named after the button it shows, the names taken from the button table and the
// places from the window's form.
//   psxpad-label-shapes Unit2.ui monitor.png monitor-labelled.png

#include "button_table.h"
#include "form_geometry.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

namespace
{

struct Label {
    QString shape;
    QString text;
    // Where the label stands: on the shape, or beside it where the shape is too small for words.
    enum Place { On, Right, Below } place;
};

QList<Label> shapeLabels()
{
    QList<Label> labels;
    for (const ButtonRow& row : buttonTable)
        labels.append({QString::fromLatin1(row.shape), QString::fromLatin1(row.name), Label::On});
    labels.append({QStringLiteral("Shape16"), QStringLiteral("activity"), Label::Right});
    labels.append(
        {QStringLiteral("Shape11"), QStringLiteral("no button, always white"), Label::Below});
    return labels;
}

void drawLabel(QPainter& p, const QRect& shape, const Label& label)
{
    const QFontMetrics metrics(p.font());
    QRect box = metrics.boundingRect(label.text).adjusted(-3, -1, 3, 1);
    switch (label.place) {
    case Label::On:
        box.moveCenter(shape.center());
        break;
    case Label::Right:
        box.moveLeft(shape.right() + 6);
        box.moveTop(shape.center().y() - box.height() / 2);
        break;
    case Label::Below:
        box.moveTop(shape.bottom() + 4);
        box.moveLeft(shape.center().x() - box.width() / 2);
        break;
    }
    p.setPen(QColor(0, 0, 128));
    p.setBrush(QColor(255, 255, 200));
    p.drawRect(box);
    p.drawText(box, Qt::AlignCenter, label.text);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        err << "usage: psxpad-label-shapes <form.ui> <screenshot.png> <output.png>\n";
        return 2;
    }
    QString error;
    const QHash<QString, QRect> geometry = readFormGeometry(args.at(1), &error);
    if (geometry.isEmpty()) {
        err << (error.isEmpty() ? args.at(1) + QStringLiteral(": no widgets") : error) << '\n';
        return 1;
    }
    QImage picture(args.at(2));
    if (picture.isNull()) {
        err << args.at(2) << ": not a picture\n";
        return 1;
    }
    picture = picture.convertToFormat(QImage::Format_RGB32);
    {
        QPainter p(&picture);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(11);
        font.setBold(true);
        p.setFont(font);
        for (const Label& label : shapeLabels()) {
            const auto at = geometry.constFind(label.shape);
            if (at == geometry.constEnd()) {
                err << args.at(1) << ": no widget " << label.shape << '\n';
                return 1;
            }
            drawLabel(p, *at, label);
        }
    }
    if (!picture.save(args.at(3), "png")) {
        err << args.at(3) << ": cannot write\n";
        return 1;
    }
    return 0;
}
