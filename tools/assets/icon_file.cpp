// SPDX-License-Identifier: MIT
#include "icon_file.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

namespace
{

constexpr int kLargestFrame = 256;
constexpr int kLargestBitmap = 48;
constexpr int kDirectoryHeaderBytes = 6;
constexpr int kDirectoryEntryBytes = 16;
constexpr int kBitmapHeaderBytes = 40;

void put16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

QByteArray png(const QImage& frame)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!frame.save(&buffer, "png"))
        return {};
    return bytes;
}

// The bitmap as an icon stores it: a header that gives twice the height (colour rows, then the
// mask's), the colour rows bottom-up as blue, green, red, alpha, then a 1-bit mask whose set
// bits are the transparent pixels, each row padded to 4 bytes.
QByteArray bitmap(const QImage& frame)
{
    const QImage argb = frame.convertToFormat(QImage::Format_ARGB32);
    const int size = argb.width();
    const int maskRowBytes = ((size + 31) / 32) * 4;
    QByteArray out;
    put32(out, kBitmapHeaderBytes);
    put32(out, quint32(size));
    put32(out, quint32(size * 2));
    put16(out, 1);  // planes
    put16(out, 32); // bits per pixel
    put32(out, 0);  // uncompressed
    put32(out, quint32(size * size * 4 + maskRowBytes * size));
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (int y = size - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < size; ++x)
            put32(out, row[x]); // 0xAARRGGBB, little-endian: B, G, R, A
    }
    for (int y = size - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        QByteArray mask(maskRowBytes, '\0');
        for (int x = 0; x < size; ++x) {
            if (qAlpha(row[x]) == 0)
                mask[x / 8] = char(mask[x / 8] | (0x80 >> (x % 8)));
        }
        out.append(mask);
    }
    return out;
}

} // namespace

QByteArray iconFile(const QList<QImage>& frames)
{
    QList<QByteArray> bodies;
    for (const QImage& frame : frames) {
        if (frame.isNull() || frame.width() != frame.height() || frame.width() > kLargestFrame)
            return {};
        bodies.append(frame.width() > kLargestBitmap ? png(frame) : bitmap(frame));
        if (bodies.last().isEmpty())
            return {};
    }
    QByteArray out;
    put16(out, 0);
    put16(out, 1); // an icon, not a cursor
    put16(out, quint16(frames.size()));
    quint32 offset = kDirectoryHeaderBytes + kDirectoryEntryBytes * quint32(frames.size());
    for (qsizetype i = 0; i < frames.size(); ++i) {
        // 0 stands for 256 in the one-byte width and height.
        const auto side = char(frames.at(i).width() % kLargestFrame);
        out.append(side);
        out.append(side);
        out.append('\0'); // no palette
        out.append('\0');
        put16(out, 1);
        put16(out, 32);
        put32(out, quint32(bodies.at(i).size()));
        put32(out, offset);
        offset += quint32(bodies.at(i).size());
    }
    for (const QByteArray& body : bodies)
        out.append(body);
    return out;
}
