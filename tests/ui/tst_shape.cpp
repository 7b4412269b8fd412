// SPDX-License-Identifier: MIT
#include "shape.h"

#include <QEvent>
#include <QImage>
#include <QTest>

namespace
{

const QColor background(0, 128, 128);
const QColor white(255, 255, 255);
const QColor red(255, 0, 0);
const QColor black(0, 0, 0);

// A window of a known colour with one shape on it, and a count of the shape's paint events.
class Scene : public QObject
{
public:
    Scene(Shape::ShapeType type, QSize size)
    {
        host.resize(size + QSize(20, 20));
        QPalette pal = host.palette();
        pal.setColor(QPalette::Window, background);
        host.setPalette(pal);
        host.setAutoFillBackground(true);
        shape = new Shape(&host);
        shape->setShape(type);
        shape->setGeometry(QRect(QPoint(10, 10), size));
        shape->installEventFilter(this);
        host.show();
    }

    // The shape's box as it appears on the window, the window's background around it.
    QImage picture()
    {
        return host.grab(shape->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }

    QWidget host;
    Shape* shape;
    int paints = 0;
};

QColor at(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

// Columns and rows that carry any painted pixel.
QRect paintedExtent(const QImage& image)
{
    QRect extent;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (at(image, x, y) != background)
                extent |= QRect(x, y, 1, 1);
    return extent;
}

} // namespace

class TestShape : public QObject
{
    Q_OBJECT
private slots:
    void shapes_data();
    void fillFollowsColour_data() { shapes_data(); }
    void fillFollowsColour();
    void outlineOnTheShapesExtremes_data() { shapes_data(); }
    void outlineOnTheShapesExtremes();
    void outlineOnePixelWide_data() { shapes_data(); }
    void outlineOnePixelWide();
    void boxCorners_data() { shapes_data(); }
    void boxCorners();
    void centredAndSymmetric_data() { shapes_data(); }
    void centredAndSymmetric();
    void repaintWithDrawsAtOnce();
    void repaintWithDrawsOnlyWhatChanges_data();
    void repaintWithDrawsOnlyWhatChanges();
    void aStoredFillIsDrawnByTheRegularRepaint();
    void kindFromProperty();
};

void TestShape::shapes_data()
{
    QTest::addColumn<Shape::ShapeType>("type");
    QTest::addColumn<QSize>("size");
    const std::pair<Shape::ShapeType, const char*> kinds[] = {
        {Shape::stRectangle, "rectangle"},
        {Shape::stRoundRect, "round rect"},
        {Shape::stCircle, "circle"},
        {Shape::stDiamond, "diamond"},
    };
    const QSize sizes[] = {{24, 25}, {56, 57}, {88, 33}, {41, 40}, {56, 25}};
    for (const auto& [type, name] : kinds)
        for (const QSize& size : sizes)
            QTest::addRow("%s %dx%d", name, size.width(), size.height()) << type << size;
}

void TestShape::fillFollowsColour()
{
    QFETCH(Shape::ShapeType, type);
    QFETCH(QSize, size);
    Scene scene(type, size);
    QVERIFY(QTest::qWaitForWindowExposed(&scene.host));
    const int cx = size.width() / 2;
    const int cy = size.height() / 2;

    QCOMPARE(scene.shape->brushColor(), clWhite);
    QCOMPARE(at(scene.picture(), cx, cy), white);

    scene.shape->repaintWith(clRed);
    QCOMPARE(scene.shape->brushColor(), clRed);
    QCOMPARE(at(scene.picture(), cx, cy), red);

    scene.shape->repaintWith(clNone);
    QCOMPARE(scene.shape->brushColor(), clNone);
    QCOMPARE(at(scene.picture(), cx, cy), white);

    scene.shape->setBrushColor(0x00FF00);
    QCOMPARE(scene.shape->brushColor(), TColor(0x00FF00));
    QCOMPARE(at(scene.picture(), cx, cy), QColor(0, 255, 0));
}

void TestShape::outlineOnTheShapesExtremes()
{
    QFETCH(Shape::ShapeType, type);
    QFETCH(QSize, size);
    Scene scene(type, size);
    scene.shape->setBrushColor(clRed);
    const QImage image = scene.picture();
    const int w = size.width();
    const int h = size.height();

    QList<QPoint> extremes;
    if (type == Shape::stCircle) {
        const int d = std::min(w, h);
        const int ox = (w - d) / 2;
        const int oy = (h - d) / 2;
        extremes = {
            {ox + d / 2, oy}, {ox, oy + d / 2}, {ox + d / 2, oy + d - 1}, {ox + d - 1, oy + d / 2}};
    } else {
        extremes = {{w / 2, 0}, {0, h / 2}, {w / 2, h - 1}, {w - 1, h / 2}};
    }
    for (const QPoint& p : std::as_const(extremes))
        QVERIFY2(at(image, p.x(), p.y()) == black,
                 qPrintable(QStringLiteral("outline missing at %1,%2").arg(p.x()).arg(p.y())));
}

// The outline is exactly the shape's pixels that touch the outside, left, right, above or
// below: closed, one pixel wide, and everything within it is the fill.
void TestShape::outlineOnePixelWide()
{
    QFETCH(Shape::ShapeType, type);
    QFETCH(QSize, size);
    Scene scene(type, size);
    scene.shape->setBrushColor(clRed);
    const QImage image = scene.picture();
    const auto outside = [&](int x, int y) {
        return !QRect(QPoint(), size).contains(x, y) || at(image, x, y) == background;
    };
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (outside(x, y))
                continue;
            const bool edge =
                outside(x - 1, y) || outside(x + 1, y) || outside(x, y - 1) || outside(x, y + 1);
            QVERIFY2(at(image, x, y) == (edge ? black : red),
                     qPrintable(
                         QStringLiteral("%1 at %2,%3").arg(at(image, x, y).name()).arg(x).arg(y)));
        }
    }
}

void TestShape::boxCorners()
{
    QFETCH(Shape::ShapeType, type);
    QFETCH(QSize, size);
    Scene scene(type, size);
    const QImage image = scene.picture();
    const int w = size.width();
    const int h = size.height();
    const QPoint corners[] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
    for (const QPoint& c : corners) {
        const QColor pixel = at(image, c.x(), c.y());
        if (type == Shape::stRectangle)
            QCOMPARE(pixel, black);
        else
            QCOMPARE(pixel, background);
    }
}

void TestShape::centredAndSymmetric()
{
    QFETCH(Shape::ShapeType, type);
    QFETCH(QSize, size);
    Scene scene(type, size);
    scene.shape->setBrushColor(clRed);
    const QImage image = scene.picture();
    const QRect extent = paintedExtent(image);

    // Centred: the margins on either side differ by the odd pixel at most.
    const int left = extent.left();
    const int right = size.width() - 1 - extent.right();
    const int top = extent.top();
    const int bottom = size.height() - 1 - extent.bottom();
    QVERIFY2(right - left == 0 || right - left == 1, qPrintable(QString::number(right - left)));
    QVERIFY2(bottom - top == 0 || bottom - top == 1, qPrintable(QString::number(bottom - top)));
    if (type == Shape::stCircle)
        QCOMPARE(extent.width(), extent.height());

    for (int y = extent.top(); y <= extent.bottom(); ++y) {
        const int my = extent.top() + extent.bottom() - y;
        for (int x = extent.left(); x <= extent.right(); ++x) {
            const int mx = extent.left() + extent.right() - x;
            QCOMPARE(at(image, mx, y), at(image, x, y));
            QCOMPARE(at(image, x, my), at(image, x, y));
        }
    }
}

void TestShape::repaintWithDrawsAtOnce()
{
    Scene scene(Shape::stCircle, {24, 25});
    QVERIFY(QTest::qWaitForWindowExposed(&scene.host));
    QTRY_VERIFY_WITH_TIMEOUT(scene.paints > 0, 5000);

    scene.paints = 0;
    scene.shape->setBrushColor(clRed);
    QCOMPARE(scene.paints, 0);
    QTRY_VERIFY_WITH_TIMEOUT(scene.paints > 0, 5000);

    scene.paints = 0;
    scene.shape->repaintWith(clNone);
    QVERIFY(scene.paints > 0);
}

// Each row: the fills shown before, one after the other, then the next fill, and whether that
// has anything new to draw. clNone paints white, as a shape looks at start.
void TestShape::repaintWithDrawsOnlyWhatChanges_data()
{
    QTest::addColumn<QList<TColor>>("before");
    QTest::addColumn<TColor>("next");
    QTest::addColumn<bool>("draws");
    QTest::addColumn<QColor>("centre");
    QTest::newRow("red at start") << QList<TColor>{} << clRed << true << red;
    QTest::newRow("red again") << QList<TColor>{clRed} << clRed << false << red;
    QTest::newRow("neutral after red") << QList<TColor>{clRed} << clNone << true << white;
    QTest::newRow("neutral again") << QList<TColor>{clRed, clNone} << clNone << false << white;
    QTest::newRow("neutral at start") << QList<TColor>{} << clNone << false << white;
    QTest::newRow("white after neutral") << QList<TColor>{clNone} << clWhite << false << white;
    QTest::newRow("red after red and back") << QList<TColor>{clRed, clNone} << clRed << true << red;
    QTest::newRow("another colour")
        << QList<TColor>{clRed} << TColor(0x00FF00) << true << QColor(0, 255, 0);
}

void TestShape::repaintWithDrawsOnlyWhatChanges()
{
    QFETCH(QList<TColor>, before);
    QFETCH(TColor, next);
    QFETCH(bool, draws);
    QFETCH(QColor, centre);
    Scene scene(Shape::stRoundRect, {56, 25});
    QVERIFY(QTest::qWaitForWindowExposed(&scene.host));
    QTRY_VERIFY_WITH_TIMEOUT(scene.paints > 0, 5000);
    for (TColor fill : before)
        scene.shape->repaintWith(fill);

    scene.paints = 0;
    scene.shape->repaintWith(next);
    QCOMPARE(scene.paints, draws ? 1 : 0);
    QCOMPARE(scene.shape->brushColor(), next);
    // Nor is anything drawn later in its place.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(scene.paints, draws ? 1 : 0);
    QCOMPARE(at(scene.picture(), 28, 12), centre);
}

// A fill stored for the regular repaint is not drawn a second time by repaintWith, and the
// regular repaint still comes.
void TestShape::aStoredFillIsDrawnByTheRegularRepaint()
{
    Scene scene(Shape::stCircle, {24, 25});
    QVERIFY(QTest::qWaitForWindowExposed(&scene.host));
    QTRY_VERIFY_WITH_TIMEOUT(scene.paints > 0, 5000);
    scene.paints = 0;
    scene.shape->setBrushColor(clRed);
    scene.shape->repaintWith(clRed);
    QCOMPARE(scene.paints, 0);
    QTRY_COMPARE_WITH_TIMEOUT(scene.paints, 1, 5000);
    QCOMPARE(at(scene.picture(), 12, 12), red);
}

void TestShape::kindFromProperty()
{
    Shape shape;
    QVERIFY(shape.setProperty("shape", QVariant::fromValue(Shape::stDiamond)));
    QCOMPARE(shape.shape(), Shape::stDiamond);
    QVERIFY(shape.setProperty("shape", QStringLiteral("stRoundRect")));
    QCOMPARE(shape.shape(), Shape::stRoundRect);
}

QTEST_MAIN(TestShape)
#include "tst_shape.moc"
