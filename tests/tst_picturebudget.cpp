// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/picturebudget.h"
#include "pictures/picturecache.h"
#include "picturecacheprobe.h"
#include "testfiles.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Pits hand-built image files, whose headers announce far more pixels than their bytes could hold,
// against pictures Qt has written itself, and checks that the budget refuses the first and lets
// the second through. The helpers below assemble each format byte by byte; data rows carry the
// bytes to a test, which writes them to a shared temporary folder and puts the question to
// PictureBudget. Most tests then fetch the same file through a new PictureCache, where a refusal
// shows as a null image. X bitmaps and ICNS files have tests of their own, since they are judged
// from raw bytes before a reader has given a size.
const QRgb green = qRgb(0, 200, 0);

// Found by fuzzing: 67 bytes whose header announces an uncompressed
// 64004 x 255 true-colour TGA. Qt's reader fills every announced pixel from
// past the end of the file, which took about 25 seconds.
const unsigned char foundTga[] = {
    0x00, 0x00, 0x02, 0x00, 0x00, 0xfe, 0xff, 0x00, 0x00, 0x00, 0x00, 0x04, 0x04, 0xfa, 0xff, 0x00, 0x18,
    0x00, 0x0a, 0xc8, 0x1e, 0x73, 0x66, 0x6e, 0x74, 0x2d, 0x74, 0x61, 0x62, 0x6c, 0x65, 0x0a, 0xc8, 0x1e,
    0x0a, 0xc8, 0xc8, 0x52, 0x49, 0x46, 0x46, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x54, 0x52,
    0x55, 0x45, 0x56, 0x49, 0x53, 0x49, 0x4f, 0x4e, 0x2d, 0x58, 0x46, 0x49, 0x4c, 0x45, 0x2e, 0x00,
};

// Found by fuzzing too: 48 bytes of a 4 x 4 TGA that announce a colour map
// of 18688 entries. Qt's reader steps over the map a byte at a time past the
// file's end, taking its entry size as two bytes: over a minute.
const unsigned char foundColourMapTga[] = {
    0x00, 0x01, 0x02, 0x00, 0x00, 0x00, 0x49, 0x44, 0x41, 0x54, 0x00, 0x00, 0x04, 0x00, 0x04, 0x00,
    0x18, 0x00, 0x0a, 0xc8, 0x1e, 0x0a, 0xc8, 0x1e, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x54, 0x52,
    0x55, 0x45, 0x56, 0x49, 0x53, 0x49, 0x4f, 0x4e, 0x2d, 0x58, 0x46, 0x49, 0x4c, 0x45, 0x2e, 0x00,
};

// Puts the low byte first and keeps only the lowest 16 bits: 4000 is 0x0FA0 and becomes A0 0F.
QByteArray le16(int v)
{
    return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF);
}

// The low half goes first, so the four bytes come out in little-endian order.
QByteArray le32(quint32 v)
{
    return le16(int(v & 0xFFFF)) + le16(int(v >> 16));
}

QByteArray zeros(int n)
{
    return QByteArray(n, '\0');
}

QByteArray deflated(const QByteArray &bytes)
{
    return qCompress(bytes).mid(4); // a zlib stream, without Qt's length prefix
}

// An 8-bit RGB PNG header for width × height and one data chunk.
QByteArray png(int width, int height, const QByteArray &data)
{
    // Thirteen bytes: width, height, bit depth 8, colour type 2 (RGB), then zeros for compression,
    // filter and no interlacing. The literal needs its length, since it would otherwise end at its
    // first zero byte.
    const QByteArray header = TestFiles::bigEndian32(quint32(width)) + TestFiles::bigEndian32(quint32(height)) + QByteArray("\x08\x02\0\0\0", 5);
    // The data must already be a zlib stream. No IEND chunk follows, so the file ends after its
    // pixels.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + TestFiles::pngChunk("IHDR", header) + TestFiles::pngChunk("IDAT", data);
}

// Makes 18 bytes, with the type at offset 2 and the size at offset 12. Type 2 is uncompressed true
// colour; 24 is the bits per pixel, and 0x20 puts the first row at the top.
QByteArray tgaHeader(int type, int width, int height)
{
    return QByteArray(2, '\0') + char(type) + zeros(9) + le16(width) + le16(height) + char(24) + char(0x20);
}

// The 26 bytes that end a newer TGA: two zero offsets, meaning no further areas, then the
// signature with its full stop and closing zero.
QByteArray tgaFooter()
{
    return zeros(8) + QByteArray("TRUEVISION-XFILE.", 17) + '\0';
}

// The pixels go in as given, neither checked against the size nor padded, which lets a caller
// announce more than it supplies.
QByteArray bmp24(int width, int height, const QByteArray &pixels)
{
    // The file header and the info header that precede the pixels: they start at byte 54.
    const int offset = 14 + 40;
    // Both length fields tell the truth about the bytes present, so only width and height can lie.
    // For 2000 pixel bytes the file size reads 2054, while 4000 x 4000 at 24 bits needs
    // 48,000,000.
    return "BM" + le32(quint32(offset + pixels.size())) + zeros(4) + le32(offset) + le32(40) + le32(quint32(width))
        + le32(quint32(height)) + le16(1) + le16(24) + le32(0) + le32(quint32(pixels.size())) + zeros(16) + pixels;
}

// A grey TIFF of one strip, little-endian, the strip before the directory.
QByteArray tiff(int width, int height, int compression, const QByteArray &strip)
{
    // Tags must stand in ascending order in a TIFF directory. Type 3 is a 16-bit and type 4 a
    // 32-bit number. The strip begins at byte 8, right after the file header, and holds all the
    // rows.
    const struct
    {
        int tag, type;
        quint32 value;
    } entries[] = {
        { 256, 4, quint32(width) }, { 257, 4, quint32(height) }, { 258, 3, 8 },          { 259, 3, quint32(compression) },
        { 262, 3, 1 },               { 273, 4, 8 },                { 277, 3, 1 },          { 278, 4, quint32(height) },
        { 279, 4, quint32(strip.size()) },
    };
    QByteArray directory = le16(int(std::size(entries)));
    // Each entry takes 12 bytes and holds one value. A 16-bit value belongs at the start of the
    // four-byte field, and little-endian order puts it there, so le32 serves both types.
    for (const auto &e : entries)
        directory += le16(e.tag) + le16(e.type) + le32(1) + le32(e.value);
    // A next-directory offset of zero ends the chain.
    directory += le32(0);
    // The header's offset skips itself and the strip: a strip of 2000 bytes puts the directory at
    // 2008.
    return QByteArray("II*\0", 4) + le32(quint32(8 + strip.size())) + strip + directory;
}

// A GIF whose screen and first frame are width × height, with a little LZW data.
QByteArray gif(int width, int height)
{
    // The 0x80 flag announces a palette of two colours, given in the next six bytes. The frame
    // starts at the comma; its data is one block of 100 bytes, closed by an empty block and the
    // trailer.
    return "GIF89a" + le16(width) + le16(height) + QByteArray("\x80\0\0", 3) + QByteArray("\0\0\0\xff\xff\xff", 6)
        + ',' + le16(0) + le16(0) + le16(width) + le16(height) + '\0' + char(2) + char(100) + QByteArray(100, '\x44')
        + '\0' + ';';
}

// A simple lossy WebP: the VP8 key frame's tag and start code, then the size.
QByteArray webpLossy(int width, int height, int payload)
{
    // VP8 keeps 14 bits for each side, with scaling in the two bits above, so a side must stay
    // below 16384; 16000 fits.
    const QByteArray frame = QByteArray("\x50\x2a\x00\x9d\x01\x2a", 6) + le16(width) + le16(height) + zeros(payload);
    // The RIFF length leaves out its own eight bytes but counts the 12 of the form name and the
    // chunk header. A payload of 2000 gives a frame of 2010 and a RIFF length of 2022.
    return "RIFF" + le32(quint32(12 + frame.size())) + "WEBPVP8 " + le32(quint32(frame.size())) + frame;
}

// An ICNS file of the elements given as type and contents.
QByteArray icns(const QList<QPair<QByteArray, QByteArray>> &elements)
{
    QByteArray body;
    // An element's length includes its own type and length fields, so 64 bytes of contents are
    // entered as 72. The file's length counts its header in the same way.
    for (const auto &e : elements)
        body += e.first + TestFiles::bigEndian32(quint32(8 + e.second.size())) + e.second;
    return "icns" + TestFiles::bigEndian32(quint32(8 + body.size())) + body;
}

// One directory entry, with the image at byte 22, after the 6-byte header and the 16-byte entry.
// The entry's zero width and height mean 256, so a larger size is told only by the image inside.
QByteArray icoHolding(const QByteArray &image)
{
    return le16(0) + le16(1) + le16(1) + zeros(4) + le16(1) + le16(32) + le32(quint32(image.size())) + le32(22) + image;
}

// An X bitmap header for width × height and bytes values of 8 pixels.
QByteArray xbm(int width, int height, int bytes)
{
    // The number of values is independent of the announced size. A complete bitmap needs each row
    // rounded up to whole bytes: 16 x 16 takes 2 x 16 = 32 values.
    return "#define t_width " + QByteArray::number(width) + "\n#define t_height " + QByteArray::number(height)
        + "\nstatic char t_bits[] = {\n" + QByteArray("0xff, ").repeated(bytes) + "};\n";
}

// A grey baseline JPEG: quantisation and Huffman tables of one code each,
// the frame and scan headers, then a little entropy-coded data.
QByteArray jpegCutShort(int width, int height)
{
    // JPEG stores its numbers high byte first, unlike the formats served by le16.
    const auto be16 = [](int v) { return QByteArray(1, char(v >> 8)) + char(v & 0xFF); };
    const QByteArray quantisation = QByteArray("\xff\xdb\x00\x43\x00", 5) + QByteArray(64, '\x01');
    // The frame header gives height before width, then a single component without subsampling.
    const QByteArray frame = QByteArray("\xff\xc0\x00\x0b\x08", 5) + be16(height) + be16(width)
        + QByteArray("\x01\x01\x11\x00", 4);
    // Sixteen counts say how many codes there are of each length: here one code of one bit,
    // standing for the value 0. The class byte is 0x00 for the DC table and 0x10 for the AC table.
    const auto huffman = [](char tableClass) {
        return QByteArray("\xff\xc4\x00\x14", 4) + tableClass + '\x01' + zeros(15) + '\0';
    };
    const QByteArray scan("\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00", 10);
    // Each zero bit is a valid code, and two of them make a whole 8 x 8 block: no DC change, then
    // end of block. The 2000 bytes thus cover 8000 blocks, where 8000 x 8000 pixels have
    // 1,000,000.
    return QByteArray("\xff\xd8", 2) + quantisation + frame + huffman('\x00') + huffman('\x10') + scan + zeros(2000);
}

} // namespace

class TestPictureBudget : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data first, then runs the slot of the plain name once for
    // each row.
    void lyingHeaderIsRefused_data();
    void lyingHeaderIsRefused();
    void realPictureIsAccepted_data();
    void realPictureIsAccepted();
    void xbmIsWeighedBeforeReading_data();
    void xbmIsWeighedBeforeReading();
    void icnsSizeComesFromItsTable_data();
    void icnsSizeComesFromItsTable();

private:
    // Whether the budget lets the file at path through, read as the cache reads it.
    static bool allows(const QString &path);

    // Lives as long as the test object. Names such as big.png and dot.png occur in more than one
    // test, so each row writes its own file before reading it.
    QTemporaryDir m_dir;
};

// A file that cannot be opened also counts as refused, so a test expecting a refusal must first
// make sure that the file was written.
bool TestPictureBudget::allows(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The reader only borrows the file, which must therefore outlive it.
    QImageReader reader(&file);
    return PictureBudget::allows(reader, reader.size(), file.size());
}

// Each file announces far more pixels than its bytes can hold in the
// encoding its header names; each is a few hundred bytes to a few kilobytes.
void TestPictureBudget::lyingHeaderIsRefused_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray somePixels(2000, '\x10');
    QTest::newRow("TGA found by fuzzing, 64004 x 255 in 67 bytes")
        << "found.tga" << QByteArray(reinterpret_cast<const char *>(foundTga), sizeof foundTga);
    QTest::newRow("TGA found by fuzzing, a colour map of 18688 entries in 48 bytes")
        << "map.tga" << QByteArray(reinterpret_cast<const char *>(foundColourMapTga), sizeof foundColourMapTga);
    QTest::newRow("TGA 4000 x 4000 uncompressed, cut short")
        << "short.tga" << tgaHeader(2, 4000, 4000) + somePixels + tgaFooter();
    QTest::newRow("PNG 20000 x 20000 RGB from a 22-byte stream") << "big.png" << png(20000, 20000, deflated(zeros(4000)));
    QTest::newRow("PNG 2000 x 2000 RGB, 100 bytes under deflate's best ratio")
        << "best.png" << png(2000, 2000, zeros(2000 * 6001 / 1032 - 100));
    QTest::newRow("BMP 4000 x 4000 24-bit, cut short") << "short.bmp" << bmp24(4000, 4000, somePixels);
    QTest::newRow("TIFF 8000 x 8000 uncompressed, cut short") << "none.tif" << tiff(8000, 8000, 1, somePixels);
    QTest::newRow("TIFF 8000 x 8000 LZW, cut short") << "lzw.tif" << tiff(8000, 8000, 5, somePixels);
    QTest::newRow("TIFF 8000 x 8000 deflate, cut short") << "zip.tif" << tiff(8000, 8000, 8, deflated(zeros(100000)));
    QTest::newRow("GIF frame 10000 x 10000 in 130 bytes") << "big.gif" << gif(10000, 10000);
    QTest::newRow("WebP lossy 16000 x 16000 in 2 kB") << "big.webp" << webpLossy(16000, 16000, 2000);
    QTest::newRow("ICO holding a PNG of 20000 x 20000")
        << "png.ico" << icoHolding(png(20000, 20000, deflated(zeros(4000))));
    QTest::newRow("PBM binary 30000 x 30000, cut short") << "p4.pbm" << QByteArray("P4\n30000 30000\n") + somePixels;
    QTest::newRow("PBM plain 5000 x 5000, cut short")
        << "p1.pbm" << QByteArray("P1\n5000 5000\n") + QByteArray("0 1 ").repeated(500);
    QTest::newRow("PGM binary 10000 x 10000, cut short") << "p5.pgm" << QByteArray("P5\n10000 10000\n255\n") + somePixels;
    QTest::newRow("PGM plain 2000 x 2000 with one digit per sample")
        << "p2.pgm" << QByteArray("P2\n2000 2000\n9\n") + QByteArray("1").repeated(2000 * 2000);
    QTest::newRow("PPM binary 8000 x 8000, cut short") << "p6.ppm" << QByteArray("P6\n8000 8000\n255\n") + somePixels;
    QTest::newRow("PPM plain 5000 x 5000, cut short")
        << "p3.ppm" << QByteArray("P3\n5000 5000\n255\n") + QByteArray("1 2 3 ").repeated(300);
    QTest::newRow("XPM 8000 x 8000 with one row")
        << "short.xpm"
        << QByteArray("/* XPM */\nstatic char *t[] = {\n\"8000 8000 1 1\",\n\"a c #00c800\",\n\"")
            + QByteArray(8000, 'a') + "\",\n";
    QTest::newRow("JPEG 8000 x 8000 in 2 kB") << "short.jpg" << jpegCutShort(8000, 8000);
}

void TestPictureBudget::lyingHeaderIsRefused()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    const QString path = m_dir.filePath(fileName);
    QVERIFY(TestFiles::write(path, bytes));

    QVERIFY2(QImageReader(path).size().isValid(), "the reader must see the announced size for the rule to matter");
    QVERIFY(!allows(path));
    // A new cache for each row holds no answer from an earlier one.
    PictureCache cache;
    QVERIFY(PictureCacheProbe(cache).fetchDecoded(path, 64).image.isNull());
}

// Pictures written by Qt itself, single-coloured ones as large as a photo
// included: the most compressible real files there are.
void TestPictureBudget::realPictureIsAccepted_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QImage::Format>("pixelFormat");
    QTest::addColumn<int>("compression"); // given to QImageWriter; -1 for its default
    QTest::addColumn<int>("quality");     // the same
    const QSize photo(2000, 2000);
    // Compression and quality are in the writer's own terms: for TIFF 0 is none and 1 is LZW, and
    // for WebP a quality of 100 selects lossless.
    const struct
    {
        const char *name;
        const char *fileName;
        const char *format;
        QSize size;
        QImage::Format pixelFormat;
        int compression;
        int quality;
    } rows[] = {
        { "PNG RGB", "p.png", "png", photo, QImage::Format_RGB32, -1, -1 },
        { "PNG one bit, best compression", "mono.png", "png", photo, QImage::Format_Mono, 9, -1 },
        { "PNG 1 x 1", "dot.png", "png", QSize(1, 1), QImage::Format_RGB32, -1, -1 },
        { "BMP RGB", "p.bmp", "bmp", photo, QImage::Format_RGB32, -1, -1 },
        { "BMP one bit", "mono.bmp", "bmp", photo, QImage::Format_Mono, -1, -1 },
        { "TIFF uncompressed", "p.tiff", "tiff", photo, QImage::Format_RGB32, 0, -1 },
        { "TIFF LZW", "lzw.tiff", "tiff", photo, QImage::Format_RGB32, 1, -1 },
        { "TIFF LZW one bit", "monolzw.tiff", "tiff", photo, QImage::Format_Mono, 1, -1 },
        { "JPEG", "p.jpg", "jpeg", photo, QImage::Format_RGB32, -1, -1 },
        { "WebP lossy", "p.webp", "webp", photo, QImage::Format_RGB32, -1, -1 },
        { "WebP lossless", "lossless.webp", "webp", photo, QImage::Format_ARGB32, -1, 100 },
        { "ICO 256 x 256", "p.ico", "ico", QSize(256, 256), QImage::Format_ARGB32, -1, -1 },
        { "CUR 32 x 32", "p.cur", "cur", QSize(32, 32), QImage::Format_ARGB32, -1, -1 },
        { "WBMP", "p.wbmp", "wbmp", photo, QImage::Format_Mono, -1, -1 },
        { "PBM", "p.pbm", "pbm", photo, QImage::Format_Mono, -1, -1 },
        { "PGM", "p.pgm", "pgm", photo, QImage::Format_Grayscale8, -1, -1 },
        { "PPM", "p.ppm", "ppm", photo, QImage::Format_RGB32, -1, -1 },
        { "XBM", "p.xbm", "xbm", photo, QImage::Format_Mono, -1, -1 },
        { "XPM", "p.xpm", "xpm", photo, QImage::Format_RGB32, -1, -1 },
        { "ICNS 256 x 256", "p.icns", "icns", QSize(256, 256), QImage::Format_ARGB32, -1, -1 },
    };
    // A plain C string streamed into a row becomes a QString, which suits the file name; the
    // format's column is a QByteArray and needs the conversion spelled out.
    for (const auto &row : rows)
        QTest::newRow(row.name) << row.fileName << QByteArray(row.format) << row.size << row.pixelFormat
                                << row.compression << row.quality;
}

void TestPictureBudget::realPictureIsAccepted()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    QFETCH(QImage::Format, pixelFormat);
    QFETCH(int, compression);
    QFETCH(int, quality);
    QImage source(size, QImage::Format_RGB32);
    // Green reduced to one bit would be dithered into a pattern of black and white. White stays a
    // single colour, so the file is as compressible as it can be and the sampled pixel is
    // predictable.
    source.fill(pixelFormat == QImage::Format_Mono ? qRgb(255, 255, 255) : green);
    source = source.convertToFormat(pixelFormat);
    const QString path = m_dir.filePath(fileName);
    QImageWriter writer(path, format);
    if (compression >= 0)
        writer.setCompression(compression);
    if (quality >= 0)
        writer.setQuality(quality);
    QVERIFY2(writer.write(source), qPrintable(writer.errorString()));

    QVERIFY(allows(path));
    PictureCache cache;
    const QImage image = PictureCacheProbe(cache).fetchDecoded(path, 64).image;
    QVERIFY(!image.isNull());
    // The 1 x 1 and 32 x 32 pictures must come out at this size too, so the cache enlarges as well
    // as shrinks.
    QCOMPARE(image.size(), QSize(64, 64));
    const QRgb expected = source.pixel(0, 0); // as converted to the pixel format
    const QRgb c = image.pixel(32, 32);
    // The margin allows for lossy formats: a green of 200 may come back as 188 to 212.
    QVERIFY2(qAbs(qRed(c) - qRed(expected)) <= 12 && qAbs(qGreen(c) - qGreen(expected)) <= 12
                 && qAbs(qBlue(c) - qBlue(expected)) <= 12,
             qPrintable(QStringLiteral("got #%1").arg(c, 8, 16, QLatin1Char('0'))));
}

// Qt's X bitmap reader decodes the whole bitmap to recognise the format, so
// the header is weighed before any reader looks at the file, whatever its name.
void TestPictureBudget::xbmIsWeighedBeforeReading_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("allowed");
    // 300 values stand against the 4000 x 32000 = 128,000,000 that the header calls for.
    QTest::newRow("32000 x 32000 in 2 kB") << "big.xbm" << xbm(32000, 32000, 300) << false;
    QTest::newRow("32000 x 32000 under a PNG name") << "big.png" << xbm(32000, 32000, 300) << false;
    QTest::newRow("16 x 16, complete") << "small.xbm" << xbm(16, 16, 32) << true;
    QTest::newRow("a PNG") << "dot.png" << png(1, 1, deflated(zeros(4))) << true;
}

void TestPictureBudget::xbmIsWeighedBeforeReading()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, allowed);
    const QString path = m_dir.filePath(fileName);
    QVERIFY(TestFiles::write(path, bytes));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(PictureBudget::allowsUnread(file, file.size()), allowed);
    // A reader given the file next must find it at its start, so the check has to put the position
    // back.
    QCOMPARE(file.pos(), qint64(0));
    if (!allowed) {
        PictureCache cache;
        QVERIFY(PictureCacheProbe(cache).fetchDecoded(path, 64).image.isNull());
    }
}

// Qt's ICNS reader tells no size before decoding, so the cache reads the
// file's table of icons: the largest icon's side, as its type gives it,
// unless a PNG inside announces more.
void TestPictureBudget::icnsSizeComesFromItsTable_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    const QByteArray smallPng = png(16, 16, deflated(zeros(16 * 65)));
    // The larger of the two icons decides, whatever their order or encoding.
    QTest::newRow("16 x 16 RLE and a 128 x 128 PNG")
        << icns({ { "is32", zeros(64) }, { "ic07", png(128, 128, deflated(zeros(128 * 513))) } }) << QSize(128, 128);
    QTest::newRow("a table of contents besides the icon")
        << icns({ { "TOC ", zeros(8) }, { "icp4", smallPng } }) << QSize(16, 16);
    // The type promises 1024 but the PNG announces more, and the answer is an invalid size rather
    // than either number.
    QTest::newRow("a 1024 x 1024 slot holding a PNG of 20000 x 20000")
        << icns({ { "ic10", png(20000, 20000, deflated(zeros(4000))) } }) << QSize();
    // A length of 4 cannot cover the element's own eight-byte header, so the table cannot be
    // walked by it.
    QTest::newRow("an element whose length is shorter than its header")
        << QByteArray("icns") + TestFiles::bigEndian32(24) + "ic07" + TestFiles::bigEndian32(4) + zeros(8) << QSize();
    QTest::newRow("no icon of a known type") << icns({ { "zzzz", smallPng } }) << QSize();
    QTest::newRow("not an ICNS file") << png(16, 16, deflated(zeros(16 * 65))) << QSize();
}

void TestPictureBudget::icnsSizeComesFromItsTable()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    // The buffer reads bytes in place, so the array must stay alive and unchanged while it is
    // open.
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QCOMPARE(PictureBudget::icnsSize(buffer), size);
    QCOMPARE(buffer.pos(), qint64(0));
    // The row that is a PNG has no ICNS size either, but it is no refused ICNS file, so the cache
    // is not expected to reject it.
    if (!size.isValid() && bytes.startsWith("icns")) {
        const QString path = m_dir.filePath(QStringLiteral("refused.icns"));
        QVERIFY(TestFiles::write(path, bytes));
        PictureCache cache;
        QVERIFY(PictureCacheProbe(cache).fetchDecoded(path, 64).image.isNull());
    }
}

// Runs the tests under a QCoreApplication, which needs no display; QImage and its readers work
// without one.
QTEST_GUILESS_MAIN(TestPictureBudget)
#include "tst_picturebudget.moc"
