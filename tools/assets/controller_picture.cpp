// SPDX-License-Identifier: MIT
#include "controller_picture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace
{

const QColor bodyLight(196, 198, 204);
const QColor bodyDark(128, 131, 140);
const QColor edge(72, 74, 82);
const QColor recess(160, 162, 170);
const QColor key(52, 54, 60);

QPainterPath bodyOutline()
{
    QPainterPath body;
    body.addRoundedRect(QRectF(22, 30, 196, 78), 30, 30);
    // The grips hang down and outwards from either end of the body.
    QPainterPath leftGrip;
    leftGrip.addEllipse(QRectF(-22, -48, 44, 96));
    QPainterPath rightGrip = leftGrip;
    QTransform left;
    left.translate(50, 106);
    left.rotate(22);
    QTransform right;
    right.translate(190, 106);
    right.rotate(-22);
    body = body.united(left.map(leftGrip));
    body = body.united(right.map(rightGrip));
    return body.simplified();
}

void shoulders(QPainter& p)
{
    p.setPen(QPen(edge, 1));
    for (int side = 0; side < 2; ++side) {
        const qreal x = side == 0 ? 36 : 158;
        p.setBrush(QColor(104, 106, 114));
        p.drawRoundedRect(QRectF(x + 4, 15, 38, 14), 5, 5);
        p.setBrush(QColor(140, 142, 150));
        p.drawRoundedRect(QRectF(x, 22, 46, 14), 6, 6);
    }
}

void body(QPainter& p)
{
    const QPainterPath outline = bodyOutline();
    QLinearGradient shade(0, 28, 0, 160);
    shade.setColorAt(0.0, bodyLight);
    shade.setColorAt(1.0, bodyDark);
    p.setPen(QPen(edge, 1.5));
    p.setBrush(shade);
    p.drawPath(outline);
}

void dpad(QPainter& p, QPointF c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(recess);
    p.drawEllipse(c, 27, 27);
    p.setPen(QPen(edge, 1));
    p.setBrush(key);
    const qreal arm = 8.5;
    const qreal reach = 22;
    QPainterPath upright;
    upright.addRoundedRect(QRectF(c.x() - arm, c.y() - reach, 2 * arm, 2 * reach), 2, 2);
    QPainterPath across;
    across.addRoundedRect(QRectF(c.x() - reach, c.y() - arm, 2 * reach, 2 * arm), 2, 2);
    p.drawPath(upright.united(across));
    // Arrow marks on the arms.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 122, 130));
    for (int turn = 0; turn < 4; ++turn) {
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotate(90 * turn);
        QPolygonF arrow({{0, -18}, {-4, -13}, {4, -13}});
        p.drawPolygon(t.map(arrow));
    }
}

void faceButton(QPainter& p, QPointF c, int symbol)
{
    const qreal r = 10;
    QRadialGradient shine(c - QPointF(3, 3), r * 1.4);
    shine.setColorAt(0, QColor(92, 94, 102));
    shine.setColorAt(1, QColor(30, 31, 36));
    p.setPen(QPen(edge, 1));
    p.setBrush(shine);
    p.drawEllipse(c, r, r);

    p.setBrush(Qt::NoBrush);
    switch (symbol) {
    case 0: // triangle
        p.setPen(QPen(QColor(40, 200, 110), 1.8));
        p.drawPolygon(QPolygonF({c + QPointF(0, -5.5), c + QPointF(5.5, 4), c + QPointF(-5.5, 4)}));
        break;
    case 1: // circle
        p.setPen(QPen(QColor(235, 60, 60), 1.8));
        p.drawEllipse(c, 5, 5);
        break;
    case 2: // cross
        p.setPen(QPen(QColor(90, 150, 240), 1.8));
        p.drawLine(c + QPointF(-4.5, -4.5), c + QPointF(4.5, 4.5));
        p.drawLine(c + QPointF(-4.5, 4.5), c + QPointF(4.5, -4.5));
        break;
    default: // square
        p.setPen(QPen(QColor(240, 120, 200), 1.8));
        p.drawRect(QRectF(c.x() - 4.5, c.y() - 4.5, 9, 9));
        break;
    }
}

void faceButtons(QPainter& p, QPointF c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(recess);
    p.drawEllipse(c, 30, 30);
    const qreal d = 17;
    faceButton(p, c + QPointF(0, -d), 0);
    faceButton(p, c + QPointF(d, 0), 1);
    faceButton(p, c + QPointF(0, d), 2);
    faceButton(p, c + QPointF(-d, 0), 3);
}

void stick(QPainter& p, QPointF c)
{
    p.setPen(QPen(edge, 1));
    p.setBrush(QColor(40, 41, 46));
    p.drawEllipse(c, 17, 17);
    QRadialGradient top(c - QPointF(2, 2), 13);
    top.setColorAt(0, QColor(88, 90, 98));
    top.setColorAt(1, QColor(34, 35, 40));
    p.setBrush(top);
    p.drawEllipse(c, 12.5, 12.5);
    // The grip ring of the stick cap.
    p.setPen(QPen(QColor(28, 29, 33), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 9, 9);
}

void centreKeys(QPainter& p)
{
    p.setPen(QPen(edge, 1));
    p.setBrush(key);
    // Select is a flat bar, Start a small arrow.
    p.drawRoundedRect(QRectF(101, 63, 14, 6), 3, 3);
    p.drawPolygon(QPolygonF({{127, 61}, {140, 66}, {127, 71}}));
    // Analog mode key with its lamp.
    p.setBrush(QColor(70, 72, 80));
    p.drawEllipse(QPointF(120, 86), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 40, 40));
    p.drawEllipse(QPointF(120, 77), 2, 2);
}

} // namespace

QImage drawControllerPicture()
{
    QImage image(240, 164, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    shoulders(p);
    body(p);
    dpad(p, {60, 64});
    faceButtons(p, {180, 64});
    stick(p, {92, 104});
    stick(p, {148, 104});
    centreKeys(p);
    p.end();
    return image;
}
