// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QRect>
#include <QString>

// The geometry of every widget in a Qt Designer form, by object name, as the form file gives it:
// in the coordinates of the widget's parent. Empty, with *error set, when the file cannot be read.
QHash<QString, QRect> readFormGeometry(const QString& uiPath, QString* error);

// The same, each widget in the client area of its window: a widget inside a group box is moved
// by the box's place. The window's own geometry stays as the form gives it.
QHash<QString, QRect> readFormPlaces(const QString& uiPath, QString* error);

// The window title of the form's top-level widget; empty, with *error set, when the file cannot
// be read or gives none.
QString readFormTitle(const QString& uiPath, QString* error);
