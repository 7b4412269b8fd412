// SPDX-License-Identifier: MIT
#include "screen_placement.h"
#include "scroll_fit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTest>
#include <QWidget>

namespace
{

int bar()
{
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

} // namespace

class TestScreenPlacement : public QObject
{
    Q_OBJECT
private slots:
    void placeInside_data();
    void placeInside();
    void onTheScreenOfTheSeed_data();
    void onTheScreenOfTheSeed();
};

void TestScreenPlacement::placeInside_data()
{
    QTest::addColumn<QRect>("wanted");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("placed");

    const QRect hd(0, 0, 1920, 1040);
    QTest::newRow("fits: stays") << QRect(415, 167, 389, 413) << hd << QPoint(415, 167);
    QTest::newRow("fits exactly at the far corner")
        << QRect(1531, 627, 389, 413) << hd << QPoint(1531, 627);
    QTest::newRow("one pixel over the right edge")
        << QRect(1532, 100, 389, 413) << hd << QPoint(1531, 100);
    QTest::newRow("over the bottom, into the task bar")
        << QRect(100, 700, 389, 413) << hd << QPoint(100, 627);
    QTest::newRow("left of and above the area") << QRect(-50, -20, 389, 413) << hd << QPoint(0, 0);
    QTest::newRow("the area's own size") << QRect(5, 5, 1920, 1040) << hd << QPoint(0, 0);

    // Form2 (651x695 and its frame) at 150 % on a 1280x720 screen: 853x480 logical pixels.
    const QRect scaled150(0, 0, 853, 480);
    QTest::newRow("taller than the area: top edge at the top, moved in sideways")
        << QRect(487, 51, 657, 726) << scaled150 << QPoint(196, 0);
    QTest::newRow("Form1 at 150 %: moved up, kept whole")
        << QRect(415, 167, 395, 418) << scaled150 << QPoint(415, 62);
    QTest::newRow("wider and taller: top-left corner at the area's")
        << QRect(300, 300, 2000, 2000) << scaled150 << QPoint(0, 0);
    QTest::newRow("wider only: left edge at the left")
        << QRect(300, 10, 900, 300) << scaled150 << QPoint(0, 10);

    // Areas that do not start at the origin: a task bar on top or at the left, a second screen.
    QTest::newRow("task bar on top")
        << QRect(487, 0, 651, 300) << QRect(0, 40, 1280, 984) << QPoint(487, 40);
    QTest::newRow("task bar at the left, larger than the area")
        << QRect(10, 51, 651, 1100) << QRect(62, 0, 1218, 1024) << QPoint(62, 0);
    QTest::newRow("second screen to the right")
        << QRect(2500, 900, 651, 726) << QRect(1920, 0, 1280, 1024) << QPoint(2500, 298);
    QTest::newRow("second screen, left of it")
        << QRect(1800, 100, 651, 726) << QRect(1920, 0, 1280, 1024) << QPoint(1920, 100);
    QTest::newRow("screen left of the primary, negative coordinates")
        << QRect(-100, 100, 651, 726) << QRect(-1280, 0, 1280, 1024) << QPoint(-651, 100);
}

void TestScreenPlacement::placeInside()
{
    QFETCH(QRect, wanted);
    QFETCH(QRect, available);
    QFETCH(QPoint, placed);
    const QRect result = ::placeInside(wanted, available);
    QCOMPARE(result.topLeft(), placed);
    QCOMPARE(result.size(), wanted.size());
}

// Screens of the test's platform (offscreen_screens.json): "small", 640x480 at the origin, and
// "right", 1024x768 beside it, which the platform makes the primary. A window larger than the
// area scrolls in one that fits: `shown` is its size then, and the contents keep theirs.
void TestScreenPlacement::onTheScreenOfTheSeed_data()
{
    QTest::addColumn<QPoint>("seed");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("placed");
    QTest::addColumn<QSize>("shown");

    QTest::newRow("Form1's seed, on the small screen")
        << QPoint(415, 167) << QSize(389, 387) << QPoint(251, 93) << QSize(389, 387);
    QTest::newRow("Form2's seed, taller and wider than the small screen")
        << QPoint(487, 51) << QSize(651, 695) << QPoint(0, 0) << QSize(640, 480);
    QTest::newRow("fits on the small screen: stays")
        << QPoint(20, 30) << QSize(200, 100) << QPoint(20, 30) << QSize(200, 100);
    QTest::newRow("the small screen's own size: no scrolling")
        << QPoint(0, 0) << QSize(640, 480) << QPoint(0, 0) << QSize(640, 480);
    QTest::newRow("on the right screen, over its bottom")
        << QPoint(1000, 500) << QSize(389, 387) << QPoint(1000, 381) << QSize(389, 387);
    QTest::newRow("on the right screen, over its right edge")
        << QPoint(1500, 10) << QSize(389, 387) << QPoint(1275, 10) << QSize(389, 387);
    QTest::newRow("on no screen: the primary's area")
        << QPoint(3000, 3000) << QSize(389, 387) << QPoint(1275, 381) << QSize(389, 387);
    QTest::newRow("taller than the right screen only: scrolls down, as wide as it is with the bar")
        << QPoint(700, 100) << QSize(651, 900) << QPoint(700, 0) << QSize(651 + bar(), 768);
    QTest::newRow("wider than the right screen only: scrolls across")
        << QPoint(700, 100) << QSize(1100, 300) << QPoint(640, 100) << QSize(1024, 300 + bar());
}

void TestScreenPlacement::onTheScreenOfTheSeed()
{
    QFETCH(QPoint, seed);
    QFETCH(QSize, size);
    QFETCH(QPoint, placed);
    QFETCH(QSize, shown);
    QCOMPARE(QGuiApplication::screens().size(), 2);
    QCOMPARE(QGuiApplication::primaryScreen()->name(), QStringLiteral("right"));

    QWidget window;
    window.setFixedSize(size);
    auto* corner = new QWidget(&window);
    corner->setGeometry(size.width() - 10, size.height() - 10, 10, 10);
    placeOnScreen(&window, seed);
    QCOMPARE(window.pos(), placed);
    QCOMPARE(window.size(), shown);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.frameGeometry().topLeft(), placed);
    QCOMPARE(window.frameGeometry().size(), shown);

    // The far corner of the contents, where they scroll, is reachable: scrolled to it, it shows
    // whole inside the window.
    auto* area = window.findChild<QScrollArea*>();
    QCOMPARE(area != nullptr, shown != size);
    if (area) {
        QCOMPARE(contentsOf(&window)->size(), size);
        area->ensureWidgetVisible(corner, 0, 0);
    }
    const QRect cornerInWindow(corner->mapTo(&window, QPoint(0, 0)), corner->size());
    QVERIFY2(
        window.rect().contains(cornerInWindow),
        qPrintable(
            QStringLiteral("the corner at %1,%2").arg(cornerInWindow.x()).arg(cornerInWindow.y())));
}

QTEST_MAIN(TestScreenPlacement)
#include "tst_screen_placement.moc"
