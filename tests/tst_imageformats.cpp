// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/picturecache.h"
#include "picturecacheprobe.h"
#include "testfiles.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QRgb green = qRgb(0, 200, 0);

// Qt reads GIF and TGA but cannot write them, so these two fixtures are
// written out byte by byte: an 8 x 8 GIF and a 4 x 4 uncompressed true-colour
// TGA, both solid green.
const unsigned char gifBytes[] = { 0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x08, 0x00, 0x08, 0x00, 0xf0, 0x00,
                                   0x00, 0x00, 0xc8, 0x00, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x00,
                                   0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x08, 0x00,
                                   0x00, 0x02, 0x07, 0x84, 0x8f, 0xa9, 0xcb, 0xed, 0x5d, 0x00, 0x00, 0x3b };

QByteArray tgaBytes()
{
    QByteArray bytes(18, '\0');
    bytes[2] = 2; // uncompressed true colour
    bytes[12] = 4; // width
    bytes[14] = 4; // height
    bytes[16] = 24; // bits per pixel
    bytes[17] = 0x20; // first row at the top
    for (int i = 0; i < 16; ++i)
        bytes.append(char(0)).append(char(200)).append(char(0)); // blue, green, red
    // The footer of version 2.0 files, which Qt's reader insists on.
    bytes.append(QByteArray(8, '\0')).append("TRUEVISION-XFILE.", 17).append('\0');
    return bytes;
}

// Well apart from each other, so that JPEG's colour shifts keep them apart.
const QHash<QString, QRgb> cornerColours {
    { QStringLiteral("red"), qRgb(220, 30, 30) },
    { QStringLiteral("green"), qRgb(30, 200, 30) },
    { QStringLiteral("blue"), qRgb(30, 60, 210) },
    { QStringLiteral("yellow"), qRgb(240, 220, 20) },
};
// Quadrants as stored in every tagged fixture.
const QStringList storedCorners { QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("blue"),
                                  QStringLiteral("yellow") };

// A picture of four quadrants, named top left, top right, bottom left, bottom right.
QImage quadrants(QSize size, const QStringList &corners)
{
    QImage image(size, QImage::Format_RGB32);
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    QPainter painter(&image);
    painter.fillRect(0, 0, w, h, QColor(cornerColours.value(corners.at(0))));
    painter.fillRect(w, 0, size.width() - w, h, QColor(cornerColours.value(corners.at(1))));
    painter.fillRect(0, h, w, size.height() - h, QColor(cornerColours.value(corners.at(2))));
    painter.fillRect(w, h, size.width() - w, size.height() - h, QColor(cornerColours.value(corners.at(3))));
    return image;
}

// An APP1 segment holding an Exif block whose only entry is the orientation:
// a little-endian TIFF header, and at offset 8 one directory with one entry,
// tag 0x0112 of type SHORT, count 1, the value in the entry itself.
QByteArray exifOrientationSegment(int orientation)
{
    QByteArray tiff("II*\0", 4);
    const auto add16 = [&tiff](int v) { tiff.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    const auto add32 = [&](int v) { add16(v & 0xFFFF); add16((v >> 16) & 0xFFFF); };
    add32(8);                // offset of the first directory
    add16(1);                // one entry
    add16(0x0112);           // orientation
    add16(3);                // SHORT
    add32(1);                // one value
    add16(orientation);
    add16(0);                // the rest of the 4-byte value field
    add32(0);                // no next directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const int length = payload.size() + 2;
    return QByteArray("\xFF\xE1") + char(length >> 8) + char(length & 0xFF) + payload;
}

// image as a JPEG with the orientation tag in an Exif segment right after
// the start-of-image marker, as cameras write it; empty on failure.
QByteArray taggedJpeg(const QImage &image, int orientation)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "jpeg", 95) || !jpeg.startsWith("\xFF\xD8"))
        return QByteArray();
    return jpeg.left(2) + exifOrientationSegment(orientation) + jpeg.mid(2);
}

// The same as a TIFF, whose writer stores the pixels as given and the
// orientation in the file's own tag.
QByteArray taggedTiff(const QImage &image, int orientation)
{
    static const QImageIOHandler::Transformation byTag[] = {
        QImageIOHandler::TransformationNone,           QImageIOHandler::TransformationMirror,
        QImageIOHandler::TransformationRotate180,      QImageIOHandler::TransformationFlip,
        QImageIOHandler::TransformationFlipAndRotate90, QImageIOHandler::TransformationRotate90,
        QImageIOHandler::TransformationMirrorAndRotate90, QImageIOHandler::TransformationRotate270,
    };
    QByteArray tiff;
    QBuffer buffer(&tiff);
    QImageWriter writer(&buffer, "tiff");
    writer.setTransformation(byTag[orientation - 1]);
    if (!buffer.open(QIODevice::WriteOnly) || !writer.write(image))
        return QByteArray();
    return tiff;
}

QByteArray tagged(const QByteArray &format, const QImage &image, int orientation)
{
    return format == "tiff" ? taggedTiff(image, orientation) : taggedJpeg(image, orientation);
}

bool near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
        && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

class TestImageFormats : public QObject
{
    Q_OBJECT

private slots:
    void pluginsAreRegistered_data();
    void pluginsAreRegistered();
    void prizePictureLoads_data();
    void prizePictureLoads();
    void orientationTagIsApplied_data();
    void orientationTagIsApplied();
    void sidewaysPhotoKeepsItsDetail_data();
    void sidewaysPhotoKeepsItsDetail();

private:
    QTemporaryDir m_dir;
};

void TestImageFormats::pluginsAreRegistered_data()
{
    QTest::addColumn<QByteArray>("format");
    for (const char *f : { "png", "bmp", "pbm", "pgm", "ppm", "xbm", "xpm", "gif", "icns", "ico", "cur", "jpeg",
                           "tga", "tiff", "wbmp", "webp" })
        QTest::newRow(f) << QByteArray(f);
}

void TestImageFormats::pluginsAreRegistered()
{
    QFETCH(QByteArray, format);
    QVERIFY(QImageReader::supportedImageFormats().contains(format));
}

void TestImageFormats::prizePictureLoads_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("format"); // written with QImageWriter when not empty
    QTest::addColumn<int>("tolerance");     // lossy formats may shift the colour
    QTest::newRow("PNG") << "p.png" << QByteArray("png") << 0;
    QTest::newRow("JPEG") << "p.jpg" << QByteArray("jpeg") << 12;
    QTest::newRow("GIF") << "p.gif" << QByteArray() << 0;
    QTest::newRow("BMP") << "p.bmp" << QByteArray("bmp") << 0;
    QTest::newRow("TIFF") << "p.tiff" << QByteArray("tiff") << 0;
    QTest::newRow("WebP") << "p.webp" << QByteArray("webp") << 12;
    QTest::newRow("TGA") << "p.tga" << QByteArray() << 0;
    QTest::newRow("ICO") << "p.ico" << QByteArray("ico") << 0;
    QTest::newRow("JPEG under a .png name") << "jpeg-named.png" << QByteArray("jpeg") << 12;
}

void TestImageFormats::prizePictureLoads()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, format);
    QFETCH(int, tolerance);
    const QString path = m_dir.filePath(fileName);
    if (fileName.endsWith(QLatin1String(".gif"))) {
        QVERIFY(TestFiles::write(path, QByteArray(reinterpret_cast<const char *>(gifBytes), sizeof gifBytes)));
    } else if (fileName.endsWith(QLatin1String(".tga"))) {
        QVERIFY(TestFiles::write(path, tgaBytes()));
    } else {
        QImage source(32, 32, QImage::Format_RGB32);
        source.fill(green);
        QImageWriter writer(path, format);
        QVERIFY2(writer.write(source), qPrintable(writer.errorString()));
    }

    PictureCache cache;
    const PictureCache::Picture picture = PictureCacheProbe(cache).fetchDecoded(path, 64);
    QCOMPARE(picture.image.size(), QSize(64, 64));
    const QRgb c = picture.image.pixel(32, 32);
    QVERIFY2(qAbs(qRed(c) - qRed(green)) <= tolerance && qAbs(qGreen(c) - qGreen(green)) <= tolerance
                 && qAbs(qBlue(c) - qBlue(green)) <= tolerance,
             qPrintable(QStringLiteral("got #%1").arg(c, 8, 16, QLatin1Char('0'))));
}

// Where each stored quadrant shows, by the orientation tag's definition:
// 2 to 4 mirror and turn the picture in its own frame, 5 to 8 also swap its
// width and height.
void TestImageFormats::orientationTagIsApplied_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QStringList>("shown"); // top left, top right, bottom left, bottom right
    const struct
    {
        int orientation;
        const char *name;
        QStringList shown;
    } rows[] = {
        { 1, "1 as stored", { "red", "green", "blue", "yellow" } },
        { 2, "2 mirrored left to right", { "green", "red", "yellow", "blue" } },
        { 3, "3 turned half round", { "yellow", "blue", "green", "red" } },
        { 4, "4 mirrored top to bottom", { "blue", "yellow", "red", "green" } },
        { 5, "5 mirrored about the falling diagonal", { "red", "blue", "green", "yellow" } },
        { 6, "6 turned a quarter clockwise", { "blue", "red", "yellow", "green" } },
        { 7, "7 mirrored about the rising diagonal", { "yellow", "green", "blue", "red" } },
        { 8, "8 turned a quarter anticlockwise", { "green", "yellow", "red", "blue" } },
    };
    for (const char *format : { "jpeg", "tiff" }) {
        for (const auto &row : rows)
            QTest::addRow("%s %s", format, row.name) << QByteArray(format) << row.orientation << row.shown;
    }
}

void TestImageFormats::orientationTagIsApplied()
{
    QFETCH(QByteArray, format);
    QFETCH(int, orientation);
    QFETCH(QStringList, shown);
    const QSize stored(64, 32);
    const QString path = m_dir.filePath(QStringLiteral("tagged.") + QString::fromLatin1(format));
    const QByteArray bytes = tagged(format, quadrants(stored, storedCorners), orientation);
    QVERIFY(!bytes.isEmpty());
    QVERIFY(TestFiles::write(path, bytes));

    PictureCache cache;
    PictureCacheProbe probe(cache);
    const int side = 48;
    const QImage image = probe.fetchDecoded(path, side).image;
    QCOMPARE(image.size(), QSize(side, side));
    if (format == "tiff") {
        // Lossless and smaller than the working side: the picture is kept as
        // shown, pixel for pixel, and only scaled to the side.
        const QSize upright = orientation >= 5 ? stored.transposed() : stored;
        const QImage expected = quadrants(upright, shown).scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QCOMPARE(image.convertToFormat(QImage::Format_RGB32), expected);
    } else {
        const QPoint middles[] = { { side / 4, side / 4 }, { 3 * side / 4, side / 4 }, { side / 4, 3 * side / 4 },
                                   { 3 * side / 4, 3 * side / 4 } };
        for (int corner = 0; corner < 4; ++corner) {
            const QRgb c = image.pixel(middles[corner]);
            QVERIFY2(near(c, cornerColours.value(shown.at(corner)), 24),
                     qPrintable(QStringLiteral("corner %1 is #%2, not %3")
                                    .arg(corner)
                                    .arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                                    .arg(shown.at(corner))));
        }
    }
    // The cache keeps the whole picture, known by its size as shown, so a
    // larger side needs no second decode.
    probe.fetchDecoded(path, 2 * PictureDecode::workingSide);
    QCOMPARE(probe.decodes(), 1);
}

// A sideways photo larger than the working side is decoded reduced; the
// reduction must keep the detail along its height as shown, which is its
// width as stored.
void TestImageFormats::sidewaysPhotoKeepsItsDetail_data()
{
    QTest::addColumn<int>("orientation");
    QTest::newRow("5 mirrored about the falling diagonal") << 5;
    QTest::newRow("6 turned a quarter clockwise") << 6;
    QTest::newRow("7 mirrored about the rising diagonal") << 7;
    QTest::newRow("8 turned a quarter anticlockwise") << 8;
}

void TestImageFormats::sidewaysPhotoKeepsItsDetail()
{
    QFETCH(int, orientation);
    // Stored 1024 x 64 in black and white bands 8 pixels wide, on JPEG's 8 x 8
    // blocks; shown 64 x 1024, bands across. Reduced to 256 pixels along the
    // bands' run, each band keeps 2 pixels of its own colour.
    QImage stored(1024, 64, QImage::Format_RGB32);
    {
        QPainter painter(&stored);
        for (int x = 0; x < stored.width(); x += 8)
            painter.fillRect(x, 0, 8, stored.height(), (x / 8) % 2 ? Qt::white : Qt::black);
    }
    const QString path = m_dir.filePath(QStringLiteral("bands.jpg"));
    const QByteArray bytes = taggedJpeg(stored, orientation);
    QVERIFY(!bytes.isEmpty());
    QVERIFY(TestFiles::write(path, bytes));

    PictureCache cache;
    const int side = PictureDecode::workingSide;
    const QImage image = PictureCacheProbe(cache).fetchDecoded(path, side).image;
    QCOMPARE(image.size(), QSize(side, side));
    int dark = 0;
    int light = 0;
    for (int y = 0; y < side; ++y) {
        const int grey = qGray(image.pixel(side / 2, y));
        dark += grey < 64;
        light += grey > 192;
    }
    // Bands that were blurred together would be grey throughout.
    QVERIFY2(dark >= side / 4 && light >= side / 4,
             qPrintable(QStringLiteral("%1 dark and %2 light pixels of %3").arg(dark).arg(light).arg(side)));
}

QTEST_GUILESS_MAIN(TestImageFormats)
#include "tst_imageformats.moc"
