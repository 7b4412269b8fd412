// SPDX-License-Identifier: MIT
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QTest>

namespace
{

const QString picturePath = QStringLiteral(":/assets/controller.jpg");
const QString iconPath = QStringLiteral(":/assets/psxpad.png");

// The frame-type markers of a JPEG stream, in file order, up to the start of the scan.
QList<int> frameMarkers(const QByteArray& jpeg)
{
    QList<int> markers;
    int i = 2; // past SOI
    while (i + 4 <= jpeg.size() && quint8(jpeg[i]) == 0xFF) {
        const int marker = quint8(jpeg[i + 1]);
        if (marker == 0xDA)
            break;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            markers << marker;
        i += 2 + (quint8(jpeg[i + 2]) << 8 | quint8(jpeg[i + 3]));
    }
    return markers;
}

} // namespace

class TestAssets : public QObject
{
    Q_OBJECT
private slots:
    void pictureIsABaselineJpeg();
    void pictureDecodesInColour();
    void pictureStandsOnWhite();
    void iconHasSixteenColoursAtMost();
};

void TestAssets::pictureIsABaselineJpeg()
{
    QFile file(picturePath);
    QVERIFY2(file.open(QIODevice::ReadOnly), "the picture is not among the resources");
    const QByteArray data = file.readAll();
    QVERIFY(data.startsWith("\xFF\xD8"));
    QCOMPARE(frameMarkers(data), QList<int>{0xC0});
}

void TestAssets::pictureDecodesInColour()
{
    QImageReader reader(picturePath);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), QSize(240, 164));
    QVERIFY(!image.isGrayscale());

    // The face buttons carry the strong colours; a grey controller alone would not.
    int colourful = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)).hsvSaturation() > 120)
                ++colourful;
    QVERIFY2(colourful > 100, qPrintable(QString::number(colourful)));
}

void TestAssets::pictureStandsOnWhite()
{
    const QImage image(picturePath);
    QVERIFY(!image.isNull());
    const QPoint corners[] = {{0, 0}, {239, 0}, {0, 163}, {239, 163}, {2, 2}, {237, 161}};
    for (const QPoint& c : corners) {
        const QColor pixel = image.pixelColor(c);
        QVERIFY2(pixel.red() > 240 && pixel.green() > 240 && pixel.blue() > 240,
                 qPrintable(pixel.name()));
    }
}

void TestAssets::iconHasSixteenColoursAtMost()
{
    const QImage icon(iconPath);
    QVERIFY2(!icon.isNull(), "the icon is not among the resources");
    QCOMPARE(icon.size(), QSize(32, 32));
    if (icon.format() == QImage::Format_Indexed8 || icon.format() == QImage::Format_Mono)
        QVERIFY(icon.colorCount() <= 16);

    QSet<QRgb> colours;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            colours.insert(icon.pixel(x, y));
    QVERIFY2(colours.size() <= 16, qPrintable(QString::number(colours.size())));
    // A picture, not a blank square.
    QVERIFY(colours.size() >= 4);
}

QTEST_MAIN(TestAssets)
#include "tst_assets.moc"
