// SPDX-License-Identifier: MIT
#include "paint_counter.h"
#include "pressure_bar.h"
#include "widget_scene.h"

#include <QImage>
#include <QTest>

namespace
{
// The form's size of a bar: 234 pixels of bar, 232 of them inside the frame.
constexpr QSize kBarSize(368, 16);
constexpr int kInside = 232;

// The widget as its window holds it.
struct Scene : WidgetScene<PressureBar> {
    PressureBar* const bar = widget;
    Scene() : WidgetScene(kBarSize) {}
};

// Pixels of the given colour along the bar's middle row, inside its frame.
int runOf(const QImage& picture, const QColor& color)
{
    const int y = kBarSize.height() / 2;
    int count = 0;
    for (int x = 1; x <= kInside; ++x)
        if (picture.pixelColor(x, y) == color)
            ++count;
    return count;
}

// x of each pixel in the middle row that has the given colour.
QList<int> columnsOf(const QImage& picture, const QColor& color)
{
    QList<int> xs;
    for (int x = 0; x < picture.width(); ++x)
        if (picture.pixelColor(x, kBarSize.height() / 2) == color)
            xs.append(x);
    return xs;
}

const QColor kMark(0x1a, 0x23, 0x7e);
} // namespace

class TestPressureBar : public QObject
{
    Q_OBJECT
private slots:
    void bands_data();
    void bands();
    void fillsItsShareInItsBandsColour_data();
    void fillsItsShareInItsBandsColour();
    void marksTheLightestAndHardestPress_data();
    void marksTheLightestAndHardestPress();
    void texts_data();
    void texts();
    void greyedOutShowsNoBandColour();
    void repaintsOnlyWhatChanges_data();
    void repaintsOnlyWhatChanges();
};

void TestPressureBar::bands_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<PressureBand>("band");
    QTest::newRow("00 released") << 0x00 << PressureBand::Released;
    QTest::newRow("01 soft") << 0x01 << PressureBand::Soft;
    QTest::newRow("2F soft") << 0x2f << PressureBand::Soft;
    QTest::newRow("30 medium") << 0x30 << PressureBand::Medium;
    QTest::newRow("FE medium") << 0xfe << PressureBand::Medium;
    QTest::newRow("FF hard") << 0xff << PressureBand::Hard;
}

void TestPressureBar::bands()
{
    QFETCH(int, value);
    QFETCH(PressureBand, band);
    PressureBar bar;
    bar.setValue(value);
    QCOMPARE(bar.band(), band);
}

void TestPressureBar::fillsItsShareInItsBandsColour_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("filled");
    QTest::newRow("released: empty") << 0 << 0;
    QTest::newRow("01: one pixel") << 1 << 1;
    QTest::newRow("2F") << 0x2f << 43;
    QTest::newRow("80: half") << 0x80 << 116;
    QTest::newRow("FE: one short") << 0xfe << 231;
    QTest::newRow("FF: all of it") << 0xff << kInside;
}

void TestPressureBar::fillsItsShareInItsBandsColour()
{
    QFETCH(int, value);
    QFETCH(int, filled);
    Scene scene;
    scene.bar->setValue(value);
    const QImage picture = scene.picture();
    const QColor color = PressureBar::bandColor(pressureBand(std::uint8_t(value)));
    if (value > 0) {
        QCOMPARE(runOf(picture, color), filled);
        // From the frame on, with no gap.
        QCOMPARE(picture.pixelColor(1, kBarSize.height() / 2), color);
    }
    QCOMPARE(runOf(picture, Qt::white), kInside - filled);
}

void TestPressureBar::marksTheLightestAndHardestPress_data()
{
    QTest::addColumn<int>("lowest");
    QTest::addColumn<int>("highest");
    QTest::addColumn<QList<int>>("columns");
    QTest::newRow("none pressed yet") << PressureBar::kNone << PressureBar::kNone << QList<int>{};
    QTest::newRow("01 and FF at both ends") << 1 << 255 << QList<int>{1, 2, 231, 232};
    QTest::newRow("a worn contact: 40 to 80") << 0x40 << 0x80 << QList<int>{57, 58, 115, 116};
}

void TestPressureBar::marksTheLightestAndHardestPress()
{
    QFETCH(int, lowest);
    QFETCH(int, highest);
    QFETCH(QList<int>, columns);
    Scene scene;
    scene.bar->setLowest(lowest);
    scene.bar->setHighest(highest);
    QCOMPARE(columnsOf(scene.picture(), kMark), columns);
}

void TestPressureBar::texts_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("lowest");
    QTest::addColumn<int>("highest");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("at start") << 0 << PressureBar::kNone << PressureBar::kNone
                              << QStringList{"0", "–", "–"};
    QTest::newRow("pressed") << 200 << 3 << 255 << QStringList{"200", "3", "255"};
    QTest::newRow("out of range is held to it")
        << 300 << 0 << 999 << QStringList{"255", "0", "255"};
}

void TestPressureBar::texts()
{
    QFETCH(int, value);
    QFETCH(int, lowest);
    QFETCH(int, highest);
    QFETCH(QStringList, texts);
    PressureBar bar;
    bar.setValue(value);
    bar.setLowest(lowest);
    bar.setHighest(highest);
    QCOMPARE((QStringList{bar.valueText(), bar.lowestText(), bar.highestText()}), texts);
}

void TestPressureBar::greyedOutShowsNoBandColour()
{
    Scene scene;
    scene.bar->setValue(0xff);
    scene.bar->setLowest(0x10);
    scene.bar->setHighest(0xff);
    scene.bar->setBandsSeen(bandBit(PressureBand::Soft) | bandBit(PressureBand::Hard));
    scene.host.setEnabled(false);
    const QImage picture = scene.picture();
    for (int band = 1; band < kPressureBandCount; ++band) {
        const QColor color = PressureBar::bandColor(PressureBand(band));
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                QVERIFY2(picture.pixelColor(x, y) != color,
                         qPrintable(QStringLiteral("band colour at %1,%2").arg(x).arg(y)));
    }
    QCOMPARE(columnsOf(picture, kMark), QList<int>{});
}

void TestPressureBar::repaintsOnlyWhatChanges_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("lowest");
    QTest::addColumn<int>("highest");
    QTest::addColumn<int>("bands");
    QTest::addColumn<int>("paints");
    // The bar holds 100, lowest 20, highest 200, soft and medium seen.
    QTest::newRow("all the same again") << 100 << 20 << 200 << 3 << 0;
    QTest::newRow("value") << 101 << 20 << 200 << 3 << 1;
    QTest::newRow("lowest") << 100 << 19 << 200 << 3 << 1;
    QTest::newRow("highest") << 100 << 20 << 201 << 3 << 1;
    QTest::newRow("bands") << 100 << 20 << 200 << 7 << 1;
    QTest::newRow("all of them, one paint") << 255 << 1 << 255 << 7 << 1;
}

void TestPressureBar::repaintsOnlyWhatChanges()
{
    QFETCH(int, value);
    QFETCH(int, lowest);
    QFETCH(int, highest);
    QFETCH(int, bands);
    QFETCH(int, paints);
    Scene scene;
    const auto set = [&](int v, int lo, int hi, int b) {
        scene.bar->setValue(v);
        scene.bar->setLowest(lo);
        scene.bar->setHighest(hi);
        scene.bar->setBandsSeen(std::uint8_t(b << 1));
    };
    set(100, 20, 200, 3);
    QVERIFY(QTest::qWaitForWindowExposed(&scene.host));
    QCoreApplication::processEvents();
    PaintCounter counter({scene.bar});
    set(value, lowest, highest, bands);
    QCoreApplication::processEvents();
    QCOMPARE(counter.total(), paints);
}

QTEST_MAIN(TestPressureBar)
#include "tst_pressure_bar.moc"
