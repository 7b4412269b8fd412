// SPDX-License-Identifier: MIT
#include "form_geometry.h"

#include <QFile>
#include <QPoint>
#include <QStringList>
#include <QXmlStreamReader>

namespace
{

// In the parent's coordinates, or with `inClientArea`, each widget moved by the places of the
// widgets it lies in, up to the window's own, whose client area is the origin.
QHash<QString, QRect> readRects(const QString& uiPath, bool inClientArea, QString* error)
{
    QFile file(uiPath);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = uiPath + QStringLiteral(": ") + file.errorString();
        return {};
    }
    QHash<QString, QRect> geometry;
    QStringList widgets;   // the open <widget> elements, innermost last
    QList<QPoint> origins; // where the children of each of them are placed, in the client area
    QString property;      // the open <property> of the innermost widget, if any
    QRect rect;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        const auto name = xml.name();
        if (xml.isStartElement()) {
            if (name == QLatin1String("widget")) {
                widgets << xml.attributes().value(QLatin1String("name")).toString();
                origins << (origins.isEmpty() ? QPoint() : origins.last());
                property.clear();
            } else if (name == QLatin1String("property") && property.isEmpty()) {
                property = xml.attributes().value(QLatin1String("name")).toString();
            } else if (property == QLatin1String("geometry")) {
                if (name == QLatin1String("x"))
                    rect.moveLeft(xml.readElementText().toInt());
                else if (name == QLatin1String("y"))
                    rect.moveTop(xml.readElementText().toInt());
                else if (name == QLatin1String("width"))
                    rect.setWidth(xml.readElementText().toInt());
                else if (name == QLatin1String("height"))
                    rect.setHeight(xml.readElementText().toInt());
            }
        } else if (xml.isEndElement()) {
            if (name == QLatin1String("widget") && !widgets.isEmpty()) {
                widgets.removeLast();
                origins.removeLast();
            } else if (name == QLatin1String("property")) {
                if (property == QLatin1String("geometry") && !widgets.isEmpty()) {
                    if (inClientArea && widgets.size() > 1) {
                        const QPoint parent = origins.at(origins.size() - 2);
                        rect.translate(parent);
                        origins.last() = rect.topLeft();
                    }
                    geometry.insert(widgets.last(), rect);
                }
                property.clear();
                rect = QRect();
            }
        }
    }
    if (xml.hasError()) {
        *error =
            QStringLiteral("%1:%2: %3").arg(uiPath).arg(xml.lineNumber()).arg(xml.errorString());
        return {};
    }
    return geometry;
}

} // namespace

QHash<QString, QRect> readFormGeometry(const QString& uiPath, QString* error)
{
    return readRects(uiPath, false, error);
}

QHash<QString, QRect> readFormPlaces(const QString& uiPath, QString* error)
{
    return readRects(uiPath, true, error);
}

QString readFormTitle(const QString& uiPath, QString* error)
{
    QFile file(uiPath);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = uiPath + QStringLiteral(": ") + file.errorString();
        return {};
    }
    int depth = 0; // of <widget> elements
    bool inTitle = false;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        const auto name = xml.name();
        if (xml.isStartElement()) {
            if (name == QLatin1String("widget"))
                ++depth;
            else if (depth == 1 && name == QLatin1String("property"))
                inTitle =
                    xml.attributes().value(QLatin1String("name")) == QLatin1String("windowTitle");
            else if (inTitle && name == QLatin1String("string"))
                return xml.readElementText();
        } else if (xml.isEndElement()) {
            if (name == QLatin1String("widget"))
                --depth;
            else if (name == QLatin1String("property"))
                inTitle = false;
        }
    }
    *error =
        xml.hasError()
            ? QStringLiteral("%1:%2: %3").arg(uiPath).arg(xml.lineNumber()).arg(xml.errorString())
            : uiPath + QStringLiteral(": the form has no window title");
    return {};
}
