#include "mainwindow/picturecache.h"
#include "testfiles.h"

#include <QImageReader>
#include <QImageWriter>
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

} // namespace

class TestImageFormats : public QObject
{
    Q_OBJECT

private slots:
    void pluginsAreRegistered_data();
    void pluginsAreRegistered();
    void prizePictureLoads_data();
    void prizePictureLoads();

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
    const PictureCache::Picture picture = cache.fetch(path, 64);
    QCOMPARE(picture.image.size(), QSize(64, 64));
    const QRgb c = picture.image.pixel(32, 32);
    QVERIFY2(qAbs(qRed(c) - qRed(green)) <= tolerance && qAbs(qGreen(c) - qGreen(green)) <= tolerance
                 && qAbs(qBlue(c) - qBlue(green)) <= tolerance,
             qPrintable(QStringLiteral("got #%1").arg(c, 8, 16, QLatin1Char('0'))));
}

QTEST_GUILESS_MAIN(TestImageFormats)
#include "tst_imageformats.moc"
