// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/artgen/iconcontainers.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>

namespace {

// Encodes images as PNG in memory and packs them into one of two icon containers. ico() writes a
// little-endian header and a directory of sizes and offsets, with the pictures after it in the
// same order. icns() writes a big-endian sequence of chunks, each carrying its own type and
// length, and skips images whose width has no type code. Both read only the width, so images are
// expected to be square.
QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(0); // fixed compression, so the bytes are stable
    writer.write(image);
    return bytes;
}

void appendLE16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void appendLE32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void appendBE32(QByteArray &out, quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

// The icns type codes of PNG entries, by pixel side.
const char *icnsType(int side)
{
    switch (side) {
    case 32: return "ic11";
    case 64: return "ic12";
    case 128: return "ic07";
    case 256: return "ic08";
    // Null tells icns() to leave the image out without an error.
    default: return nullptr;
    }
}

} // namespace

namespace IconContainers {

QByteArray ico(const QList<QImage> &images)
{
    // Encoded up front, since the directory needs the sizes before the data is written.
    QList<QByteArray> pngs;
    for (const QImage &image : images)
        pngs.append(pngBytes(image));
    QByteArray out;
    appendLE16(out, 0); // reserved
    appendLE16(out, 1); // icon, not cursor
    appendLE16(out, quint16(images.size()));
    // The data follows a 6-byte header and 16 bytes per entry: with four images the first PNG
    // starts at byte 70.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (int i = 0; i < images.size(); ++i) {
        const int side = images[i].width();
        out.append(char(side >= 256 ? 0 : side)); // 0 stands for 256
        out.append(char(side >= 256 ? 0 : side));
        out.append(char(0)); // no palette
        out.append(char(0));
        appendLE16(out, 1);  // colour planes
        appendLE16(out, 32); // bits per pixel
        appendLE32(out, quint32(pngs[i].size()));
        appendLE32(out, offset);
        offset += quint32(pngs[i].size());
    }
    for (const QByteArray &png : pngs)
        out.append(png);
    return out;
}

QByteArray icns(const QList<QImage> &images)
{
    QByteArray entries;
    for (const QImage &image : images) {
        const char *type = icnsType(image.width());
        if (!type)
            continue;
        const QByteArray png = pngBytes(image);
        entries.append(type, 4);
        // The length counts the 4-byte type and the length field itself, so a PNG of 1000 bytes is
        // stored as 1008.
        appendBE32(entries, quint32(8 + png.size()));
        entries.append(png);
    }
    QByteArray out("icns");
    // The file's own header follows the same rule and includes its 8 bytes.
    appendBE32(out, quint32(8 + entries.size()));
    return out + entries;
}

} // namespace IconContainers
