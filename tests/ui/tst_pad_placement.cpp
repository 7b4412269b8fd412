// SPDX-License-Identifier: MIT
#include "Unit2.h"
#include "Unit3.h"
#include "beside_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

// The monitor window and the pad window on one screen, whose size and scale the run's platform
// gives (one run for each, from CMake): both inside the area, the pad window over no part of the
// monitor window unless it stands under it, and every part of the monitor window's picture
// reachable, Answers and Kilép among them. PSXPAD_EXPECT names the arrangement the room allows:
// "two" or "one" columns beside it, or "under" it.
class TestPadPlacement : public QObject
{
    Q_OBJECT
private slots:
    void beside();
    void everyPartReachable_data();
    void everyPartReachable();

private:
    QRect area() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

namespace
{

QString rectText(const QRect& rect)
{
    return QStringLiteral("%1x%2 at %3,%4")
        .arg(rect.width())
        .arg(rect.height())
        .arg(rect.x())
        .arg(rect.y());
}

// Inside the area, give or take the device pixel a fractional scale rounds away.
bool inside(const QRect& area, const QRect& frame)
{
    return area.adjusted(0, 0, 1, 1).contains(frame);
}

} // namespace

void TestPadPlacement::beside()
{
    TForm2 monitor;
    monitor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&monitor));
    TForm3 pad;
    const bool under = placeBeside(&pad, &monitor);
    pad.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pad));

    const QRect monitorFrame = monitor.frameGeometry();
    const QRect padFrame = pad.frameGeometry();
    qInfo("area %s: monitor window %s, pad window %s%s", qPrintable(rectText(area())),
          qPrintable(rectText(monitorFrame)), qPrintable(rectText(padFrame)),
          under ? ", under it" : "");
    QVERIFY2(inside(area(), monitorFrame), qPrintable(rectText(monitorFrame)));
    QVERIFY2(inside(area(), padFrame), qPrintable(rectText(padFrame)));
    const QRect overlap = monitorFrame.intersected(padFrame);
    if (!under)
        QCOMPARE(overlap.width() * overlap.height(), 0);

    const QByteArray expected = qgetenv("PSXPAD_EXPECT");
    const QSize oneColumn = pad.findChild<QScrollArea*>()
                                ? pad.findChild<QScrollArea*>()->widget()->size()
                                : pad.size();
    const QString arrangement = under                                    ? QStringLiteral("under")
                                : oneColumn.height() > oneColumn.width() ? QStringLiteral("one")
                                                                         : QStringLiteral("two");
    QCOMPARE(arrangement, QString::fromLatin1(expected));
    if (under) {
        // What shows of it beside the monitor window stands at the screen's edge.
        QVERIFY(padFrame.left() == area().left() || padFrame.right() >= area().right());
    }
}

void TestPadPlacement::everyPartReachable_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"Button1", "Edit1", "Shape1", "Shape6", "Shape8", "Shape17", "Shape13",
                             "Shape15", "LabeledEdit4", "SpinEdit1"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestPadPlacement::everyPartReachable()
{
    QFETCH(QString, name);
    TForm2 monitor;
    monitor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&monitor));
    QVERIFY(inside(area(), monitor.frameGeometry()));
    auto* part = monitor.findChild<QWidget*>(name);
    QVERIFY(part);
    // Scrolled as a user would, by the bars, until the part shows whole where it can.
    if (auto* scroll = monitor.findChild<QScrollArea*>()) {
        const QRect place(part->mapTo(scroll->widget(), QPoint(0, 0)), part->size());
        const QSize view = scroll->viewport()->size();
        QScrollBar* across = scroll->horizontalScrollBar();
        QScrollBar* down = scroll->verticalScrollBar();
        across->setValue(
            std::clamp(across->value(), place.right() + 1 - view.width(), place.left()));
        down->setValue(std::clamp(down->value(), place.bottom() + 1 - view.height(), place.top()));
        const QRect inView(part->mapTo(scroll->viewport(), QPoint(0, 0)), part->size());
        QVERIFY2(scroll->viewport()->rect().contains(inView), qPrintable(rectText(inView)));
    }
    const QRect shown(part->mapTo(&monitor, QPoint(0, 0)), part->size());
    QVERIFY2(monitor.rect().contains(shown), qPrintable(rectText(shown)));
}

QTEST_MAIN(TestPadPlacement)
#include "tst_pad_placement.moc"
