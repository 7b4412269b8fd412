// SPDX-License-Identifier: MIT
#include "paint_counter.h"
#include "stick_plot.h"
#include "widget_scene.h"

#include <QImage>
#include <QTest>

#include <cmath>
#include <numbers>

namespace
{
// The form's size of a plot.
constexpr QSize kPlotSize(110, 110);
const QColor kDot(0xe5, 0x39, 0x35);
const QColor kOutline(0x15, 0x65, 0xc0);

// The widget as its window holds it.
struct Scene : WidgetScene<StickPlot> {
    StickPlot* const plot = widget;
    Scene() : WidgetScene(kPlotSize) {}
};

bool near(const QColor& a, const QColor& b, int slack)
{
    return std::abs(a.red() - b.red()) <= slack && std::abs(a.green() - b.green()) <= slack &&
           std::abs(a.blue() - b.blue()) <= slack;
}

// Where the pixels of (about) a colour lie: their centre, and how many there are.
std::pair<QPointF, int> spotOf(const QImage& picture, const QColor& color)
{
    double sx = 0;
    double sy = 0;
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (near(picture.pixelColor(x, y), color, 8)) {
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
    return {n ? QPointF(sx / n, sy / n) : QPointF(), n};
}

// Whether the outline's colour is within 2 pixels of a point.
bool outlineNear(const QImage& picture, QPointF at)
{
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint p(int(at.x()) + dx, int(at.y()) + dy);
            if (picture.rect().contains(p) && near(picture.pixelColor(p), kOutline, 60))
                return true;
        }
    return false;
}

// An outline of 36 sectors around the centre, each reaching `reach` of the gate's radius.
QList<QPointF> outlineOf(const std::function<double(int)>& reach)
{
    QList<QPointF> points;
    for (int sector = 0; sector < 36; ++sector) {
        const double angle = (sector * 10 + 5) * std::numbers::pi / 180;
        const double r = 127.5 * reach(sector);
        points.append({127.5 + r * std::cos(angle), 127.5 - r * std::sin(angle)});
    }
    return points;
}
} // namespace

class TestStickPlot : public QObject
{
    Q_OBJECT
private slots:
    void dotIsWhereTheStickIs_data();
    void dotIsWhereTheStickIs();
    void aStickShortOfItsGateShowsADent();
    void greyedOutShowsNeitherDotNorOutline();
    void repaintsOnlyWhatChanges_data();
    void repaintsOnlyWhatChanges();
};

void TestStickPlot::dotIsWhereTheStickIs_data()
{
    QTest::addColumn<QPoint>("axes");
    QTest::addColumn<QPointF>("pixel");
    // 0 at the left and the top, 255 at the right and the bottom, of the 108 pixels inside the
    // frame.
    QTest::newRow("centre") << QPoint(128, 128) << QPointF(55.2, 55.2);
    QTest::newRow("up and left") << QPoint(0, 0) << QPointF(1.5, 1.5);
    QTest::newRow("down and right") << QPoint(255, 255) << QPointF(108.5, 108.5);
    QTest::newRow("right, at rest vertically") << QPoint(255, 128) << QPointF(108.5, 55.2);
}

void TestStickPlot::dotIsWhereTheStickIs()
{
    QFETCH(QPoint, axes);
    QFETCH(QPointF, pixel);
    Scene scene;
    scene.plot->setPosition(axes.x(), axes.y());
    const auto [centre, count] = spotOf(scene.picture(), kDot);
    QVERIFY2(count > 10, "no dot painted");
    // A dot cut by the frame has its centre pulled inside.
    QVERIFY2(std::abs(centre.x() - pixel.x()) <= 2.5 && std::abs(centre.y() - pixel.y()) <= 2.5,
             qPrintable(QStringLiteral("dot at %1,%2").arg(centre.x()).arg(centre.y())));
}

void TestStickPlot::aStickShortOfItsGateShowsADent()
{
    Scene scene;
    // Sector 9 (90 to 100 degrees: up, a little to the left) reaches only half way.
    scene.plot->setOutline(outlineOf([](int sector) { return sector == 9 ? 0.5 : 1.0; }));
    const QImage picture = scene.picture();
    const auto at = [&](int sector, double reach) {
        const double angle = (sector * 10 + 5) * std::numbers::pi / 180;
        return scene.plot->pixelOf(
            {127.5 + 127.5 * reach * std::cos(angle), 127.5 - 127.5 * reach * std::sin(angle)});
    };
    QVERIFY(outlineNear(picture, at(0, 1.0)));
    QVERIFY(outlineNear(picture, at(18, 1.0)));
    QVERIFY(outlineNear(picture, at(9, 0.5)));
    QVERIFY(!outlineNear(picture, at(9, 1.0)));
}

void TestStickPlot::greyedOutShowsNeitherDotNorOutline()
{
    Scene scene;
    scene.plot->setPosition(200, 60);
    scene.plot->setOutline(outlineOf([](int) { return 1.0; }));
    scene.host.setEnabled(false);
    const QImage picture = scene.picture();
    QCOMPARE(spotOf(picture, kDot).second, 0);
    QVERIFY(!outlineNear(picture, scene.plot->pixelOf({255, 127.5})));
}

void TestStickPlot::repaintsOnlyWhatChanges_data()
{
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<double>("reach");
    QTest::addColumn<int>("paints");
    // The plot shows 100,150 with an outline reaching 0.9 all round.
    QTest::newRow("the same again") << QPoint(100, 150) << 0.9 << 0;
    QTest::newRow("position") << QPoint(101, 150) << 0.9 << 1;
    QTest::newRow("outline") << QPoint(100, 150) << 0.95 << 1;
    QTest::newRow("both, one paint") << QPoint(0, 0) << 1.0 << 1;
}

void TestStickPlot::repaintsOnlyWhatChanges()
{
    QFETCH(QPoint, position);
    QFETCH(double, reach);
    QFETCH(int, paints);
    Scene scene;
    scene.plot->setPosition(100, 150);
    scene.plot->setOutline(outlineOf([](int) { return 0.9; }));
    QVERIFY(QTest::qWaitForWindowExposed(&scene.host));
    QCoreApplication::processEvents();
    PaintCounter counter({scene.plot});
    scene.plot->setPosition(position.x(), position.y());
    scene.plot->setOutline(outlineOf([reach](int) { return reach; }));
    QCoreApplication::processEvents();
    QCOMPARE(counter.total(), paints);
}

QTEST_MAIN(TestStickPlot)
#include "tst_stick_plot.moc"
