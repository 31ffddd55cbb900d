// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/picturebudget.h"

#include <QByteArray>
#include <QIODevice>
#include <QImageReader>
#include <QList>

#include <algorithm>
#include <cmath>

namespace {

// Each rule below gives the fewest bytes a file needs to hold the pixels it
// announces, counting only the pixel data against the whole file (headers,
// palettes and footers are extra slack). 0 means the format sets no bound.

// Deflate's best case is a match of 258 bytes coded in one bit of length and
// one of distance: 1032 bytes out for each byte in. PNG, deflated TIFF and
// the PNG pictures inside ICO and ICNS files deflate their scanlines.
constexpr double deflateMaxRatio = 1032;
// An LZW code (GIF, TIFF) is at most 12 bits and stands for at most 4096
// symbols, pixels in GIF and bytes in TIFF: the table has 4096 entries, each
// one symbol longer than an earlier one.
constexpr double lzwMaxSymbolsPerByte = 4096.0 * 8 / 12;
// PackBits (TIFF) repeats one byte at most 128 times for two bytes.
constexpr double packBitsMaxRatio = 64;
// A TGA run packet is a count byte and one pixel value, for at most 128 pixels.
constexpr double tgaMaxRunPixels = 128;
// A lossy WebP is a key frame, which codes the prediction modes of each
// 16 × 16 macroblock with fixed probabilities: the cheapest chroma mode
// alone costs 0.85 bits and the cheapest luma mode 0.82, so one bit per
// macroblock is well below any real file.
constexpr int webpMacroblockSide = 16;
constexpr double webpMacroblocksPerByte = 8;
// A JPEG spends a few bits on every 8 × 8 block even when the picture is a
// single colour, so one smaller than this many pixels per byte is truncated;
// decoding it would fill the full decode size with grey for nothing.
constexpr std::int64_t jpegMaxPixelsPerByte = 1024;
// Below this size a truncated JPEG costs too little to be worth refusing.
constexpr std::int64_t jpegPlausibilityCheckPixels = std::int64_t(1) << 20;
// How far Qt's X bitmap reader looks for the header, and its largest side.
constexpr qint64 xbmHeaderBytes = 4096;
constexpr int xbmMaxSide = 32767;
// How far into a GIF to look for the first frame, past its extensions.
constexpr qint64 gifSearchBytes = 64 * 1024;
// The header bytes the rules read at the start of a file: enough for PNG's
// header chunk, BMP's info header and the simple WebP frame header.
constexpr qint64 headerBytes = 64;

const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);

// The bytes at offset, at most length of them, leaving the device where it was.
QByteArray peekAt(QIODevice &device, qint64 offset, qint64 length)
{
    const qint64 pos = device.pos();
    QByteArray bytes;
    if (device.seek(offset))
        bytes = device.peek(length);
    device.seek(pos);
    return bytes;
}

// Unsigned integers of n bytes at offset; 0 past the end of bytes.
quint32 littleEndian(const QByteArray &bytes, int offset, int n)
{
    if (offset < 0 || offset + n > bytes.size())
        return 0;
    quint32 value = 0;
    for (int i = n - 1; i >= 0; --i)
        value = value << 8 | quint8(bytes[offset + i]);
    return value;
}

quint32 bigEndian(const QByteArray &bytes, int offset, int n)
{
    if (offset < 0 || offset + n > bytes.size())
        return 0;
    quint32 value = 0;
    for (int i = 0; i < n; ++i)
        value = value << 8 | quint8(bytes[offset + i]);
    return value;
}

double packedRowBytes(double width, double bitsPerPixel)
{
    return std::ceil(width * bitsPerPixel / 8);
}

// PNG: the scanlines (a filter byte and the packed samples per row) through
// deflate. Interlaced pictures have more filter bytes; the plain count is the
// smaller. png starts with the signature.
double pngMinimumBytes(const QByteArray &png)
{
    if (!png.startsWith(pngSignature) || png.size() < 26)
        return 0;
    const double width = bigEndian(png, 16, 4);
    const double height = bigEndian(png, 20, 4);
    const int depth = quint8(png[24]);
    int samples = 1; // grey and palette
    switch (quint8(png[25])) {
    case 2: samples = 3; break; // RGB
    case 4: samples = 2; break; // grey and alpha
    case 6: samples = 4; break; // RGBA
    }
    return height * (1 + packedRowBytes(width, depth * samples)) / deflateMaxRatio;
}

// BMP: uncompressed rows hold every pixel's bits. The run-length encodings
// set no bound: their end-of-line, skip and end-of-picture codes leave any
// stretch blank for two or four bytes, and the reader stops at the end of
// the file, so their cost is that of the decode size the memory cap allows.
double bmpMinimumBytes(const QByteArray &bmp, double pixels)
{
    if (!bmp.startsWith("BM"))
        return 0;
    const bool os2 = littleEndian(bmp, 14, 4) == 12; // the old core header
    const int bitsPerPixel = int(littleEndian(bmp, os2 ? 24 : 28, 2));
    const quint32 compression = os2 ? 0 : littleEndian(bmp, 30, 4);
    const bool bitFields = (compression == 3 || compression == 6) && (bitsPerPixel == 16 || bitsPerPixel == 32);
    if (compression != 0 && !bitFields)
        return 0;
    return pixels * bitsPerPixel / 8;
}

// TGA: types 1 to 3 store every pixel; types 9 to 11 pack runs. Before the
// pixels come the header, the image's id and a colour map, which Qt's
// reader steps over a byte at a time, taking the map's entry size as two
// bytes (it and the next field's low byte): a map the file does not hold
// costs it a read for each byte it lacks, over a minute for 48 bytes that
// announce a large one.
double tgaMinimumBytes(const QByteArray &tga, double pixels)
{
    if (tga.size() < 18)
        return 0;
    double before = 18 + quint8(tga[0]);
    if (quint8(tga[1]) == 1)
        before += double(littleEndian(tga, 5, 2)) * littleEndian(tga, 7, 2) / 8;
    const int bitsPerPixel = std::max(1, int(quint8(tga[16])));
    const double bytesPerPixel = std::ceil(bitsPerPixel / 8.0);
    switch (quint8(tga[2])) {
    case 1:
    case 2:
    case 3:
        return before + pixels * bitsPerPixel / 8;
    case 9:
    case 10:
    case 11:
        return before + pixels / tgaMaxRunPixels * (1 + bytesPerPixel);
    }
    return 0;
}

// TIFF: the first directory's compression and sample sizes, applied to the
// pixel bytes. Encodings other than none, LZW, deflate and PackBits (JPEG,
// fax) set no bound here.
double tiffMinimumBytes(QIODevice &device, double pixels)
{
    const QByteArray head = peekAt(device, 0, 8);
    const bool little = head.startsWith(QByteArray("II*\0", 4));
    if (!little && !head.startsWith(QByteArray("MM\0*", 4)))
        return 0;
    const auto read = [little](const QByteArray &bytes, int offset, int n) {
        return little ? littleEndian(bytes, offset, n) : bigEndian(bytes, offset, n);
    };
    const quint32 directory = read(head, 4, 4);
    const int entries = int(read(peekAt(device, directory, 2), 0, 2));
    const QByteArray table = peekAt(device, qint64(directory) + 2, qint64(entries) * 12);
    constexpr int shortType = 3;
    quint32 compression = 1;
    quint32 bitsPerSample = 1;
    quint32 samplesPerPixel = 1;
    for (int at = 0; at + 12 <= table.size(); at += 12) {
        const quint32 tag = read(table, at, 2);
        const int valueBytes = read(table, at + 2, 2) == shortType ? 2 : 4;
        const quint32 value = read(table, at + 8, valueBytes);
        switch (tag) {
        case 258: // bits per sample, one per sample; stored elsewhere when they do not fit
            bitsPerSample = read(table, at + 4, 4) * 2 <= 4
                ? value
                : read(peekAt(device, read(table, at + 8, 4), 2), 0, 2);
            break;
        case 259: compression = value; break;
        case 277: samplesPerPixel = value; break;
        }
    }
    const double bytes = pixels * std::max(1u, bitsPerSample) * std::max(1u, samplesPerPixel) / 8;
    switch (compression) {
    case 1: return bytes;
    case 5: return bytes / lzwMaxSymbolsPerByte;
    case 8:
    case 32946: return bytes / deflateMaxRatio;
    case 32773: return bytes / packBitsMaxRatio;
    }
    return 0;
}

// GIF: the first frame's pixels through LZW. The frame may be smaller than
// the screen the header announces, the rest showing the background, so the
// bound is on the frame.
double gifMinimumBytes(QIODevice &device)
{
    const QByteArray gif = peekAt(device, 0, gifSearchBytes);
    if (gif.size() < 13 || !(gif.startsWith("GIF87a") || gif.startsWith("GIF89a")))
        return 0;
    const quint8 flags = quint8(gif[10]);
    int at = 13 + ((flags & 0x80) ? 3 << ((flags & 7) + 1) : 0); // past the global colour table
    while (at < gif.size()) {
        const quint8 block = quint8(gif[at]);
        if (block == 0x2C) { // image descriptor: left, top, width, height
            const double pixels = double(littleEndian(gif, at + 5, 2)) * littleEndian(gif, at + 7, 2);
            return pixels / lzwMaxSymbolsPerByte;
        }
        if (block != 0x21) // anything but an extension: no frame to bound
            return 0;
        at += 2;
        while (at < gif.size() && gif[at] != 0)
            at += 1 + quint8(gif[at]);
        ++at;
    }
    return 0;
}

// WebP: only the simple lossy layout is bounded. Lossless WebP codes a
// single colour in no bits per pixel, and the extended layout's canvas may
// be mostly empty.
double webpMinimumBytes(const QByteArray &webp)
{
    if (!webp.startsWith("RIFF") || webp.mid(8, 8) != "WEBPVP8 ")
        return 0;
    const double width = littleEndian(webp, 26, 2) & 0x3FFF;
    const double height = littleEndian(webp, 28, 2) & 0x3FFF;
    return std::ceil(width / webpMacroblockSide) * std::ceil(height / webpMacroblockSide) / webpMacroblocksPerByte;
}

// PBM, PGM, PPM: the binary kinds store at least a byte per sample (a bit
// per pixel for PBM, in whole bytes per row); the plain kinds write each
// PBM pixel as one character, each PGM or PPM sample as a digit and a
// separator, the last one's separator optional.
double pnmMinimumBytes(const QByteArray &pnm, QSize size)
{
    if (pnm.size() < 2 || pnm[0] != 'P')
        return 0;
    const double pixels = double(size.width()) * size.height();
    switch (pnm[1]) {
    case '1': return pixels;
    case '2': return 2 * pixels - 1;
    case '3': return 6 * pixels - 1;
    case '4': return size.height() * packedRowBytes(size.width(), 1);
    case '5': return pixels;
    case '6': return 3 * pixels;
    }
    return 0;
}

// ICO and CUR: the first picture, the one read, by its own encoding: a PNG as
// PNG, a DIB with its colour bits uncompressed (the mask comes on top).
double icoMinimumBytes(QIODevice &device)
{
    const quint32 offset = littleEndian(peekAt(device, 0, 22), 18, 4);
    const QByteArray image = peekAt(device, offset, headerBytes);
    if (image.startsWith(pngSignature))
        return pngMinimumBytes(image);
    if (littleEndian(image, 16, 4) != 0) // compressed DIB
        return 0;
    const double width = littleEndian(image, 4, 4);
    const double height = littleEndian(image, 8, 4) / 2; // colour bits and mask
    return width * height * littleEndian(image, 14, 2) / 8;
}

// X bitmap: each byte of 8 pixels is written as at least a digit and a comma.
double xbmMinimumBytes(QSize size)
{
    return 2 * size.height() * packedRowBytes(size.width(), 1) - 1;
}

// The size in an X bitmap's header as Qt's reader finds it: the first line
// starting with '#' defines the width, the next line the height. An invalid
// size when the text is not such a header.
QSize xbmHeaderSize(const QByteArray &text)
{
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].startsWith('#'))
            continue;
        const auto defined = [](const QByteArray &line) {
            const QList<QByteArray> words = line.simplified().split(' ');
            bool ok = false;
            const int value = words.size() == 3 && words[0] == "#define" ? words[2].toInt(&ok) : 0;
            return ok && value > 0 && value <= xbmMaxSide ? value : -1;
        };
        return QSize(defined(lines[i]), defined(lines[i + 1]));
    }
    return QSize();
}

bool isIcon(const QByteArray &head)
{
    return head.startsWith(QByteArray("\0\0\1\0", 4)) || head.startsWith(QByteArray("\0\0\2\0", 4));
}

double minimumBytes(QIODevice &device, QByteArray format, QSize size)
{
    const double pixels = double(size.width()) * size.height();
    const QByteArray head = peekAt(device, 0, headerBytes);
    // The icon reader no longer names its format once it has read the header.
    if (format.isEmpty() && isIcon(head))
        format = "ico";
    if (format == "png")
        return pngMinimumBytes(head);
    if (format == "bmp")
        return bmpMinimumBytes(head, pixels);
    if (format == "tga")
        return tgaMinimumBytes(head, pixels);
    if (format == "tiff")
        return tiffMinimumBytes(device, pixels);
    if (format == "gif")
        return gifMinimumBytes(device);
    if (format == "webp")
        return webpMinimumBytes(head);
    if (format == "pbm" || format == "pgm" || format == "ppm")
        return pnmMinimumBytes(head, size);
    if (format == "xbm")
        return xbmMinimumBytes(size);
    if (format == "xpm") // at least one character per pixel
        return pixels;
    if (format == "wbmp") // a bit per pixel, rows in whole bytes
        return size.height() * packedRowBytes(size.width(), 1);
    if (format == "ico" || format == "cur")
        return icoMinimumBytes(device);
    if (format == "icns") // the loosest of its encodings: a one-bit PNG
        return size.height() * (1 + packedRowBytes(size.width(), 1)) / deflateMaxRatio;
    if (format == "jpeg") {
        const std::int64_t announced = std::int64_t(size.width()) * size.height();
        return announced > jpegPlausibilityCheckPixels ? double(announced / jpegMaxPixelsPerByte) : 0;
    }
    return 0;
}

// ICNS: a table of elements, each a four-letter type and a length that
// counts its own eight bytes. The type says the icon's side; an element
// holding a PNG must not announce more than that. Types not listed (the
// table of contents, a version, masks) carry no picture of their own.
constexpr int icnsMaxElements = 64;
constexpr qint64 icnsHeaderBytes = 8;

int icnsSide(const QByteArray &type)
{
    static const struct
    {
        const char *type;
        int side;
    } sides[] = {
        { "ics#", 16 }, { "ics4", 16 }, { "ics8", 16 }, { "is32", 16 }, { "icp4", 16 }, { "ic04", 16 },
        { "ICN#", 32 }, { "icl4", 32 }, { "icl8", 32 }, { "il32", 32 }, { "icp5", 32 }, { "ic05", 32 },
        { "ic11", 32 }, { "ich#", 48 }, { "ich4", 48 }, { "ich8", 48 }, { "ih32", 48 }, { "icp6", 64 },
        { "ic12", 64 }, { "it32", 128 }, { "ic07", 128 }, { "ic08", 256 }, { "ic13", 256 }, { "ic09", 512 },
        { "ic14", 512 }, { "ic10", 1024 },
    };
    for (const auto &s : sides)
        if (type == s.type)
            return s.side;
    return 0;
}

} // namespace

QSize PictureBudget::icnsSize(QIODevice &device)
{
    const QByteArray header = peekAt(device, 0, icnsHeaderBytes);
    if (!header.startsWith("icns") || device.isSequential())
        return QSize();
    const qint64 end = std::min<qint64>(bigEndian(header, 4, 4), device.size());
    int largest = 0;
    qint64 offset = icnsHeaderBytes;
    for (int n = 0; n < icnsMaxElements && offset + icnsHeaderBytes <= end; ++n) {
        const QByteArray element = peekAt(device, offset, icnsHeaderBytes + headerBytes);
        const qint64 length = bigEndian(element, 4, 4);
        if (length < icnsHeaderBytes)
            return QSize(); // a broken table: nothing in it can be trusted
        const int side = icnsSide(element.left(4));
        const QByteArray data = element.mid(int(icnsHeaderBytes));
        if (side > 0 && data.startsWith(pngSignature)) {
            // The PNG's header chunk: width and height after the signature,
            // the chunk's length and its type.
            const quint32 width = bigEndian(data, 16, 4);
            const quint32 height = bigEndian(data, 20, 4);
            if (width > quint32(side) || height > quint32(side))
                return QSize();
        }
        largest = std::max(largest, side);
        offset += length;
    }
    return largest > 0 ? QSize(largest, largest) : QSize();
}

bool PictureBudget::allows(QImageReader &reader, QSize announced, std::int64_t fileSize)
{
    QIODevice *device = reader.device();
    if (fileSize <= 0 || !device || device->isSequential())
        return true;
    return double(fileSize) >= minimumBytes(*device, reader.format(), announced);
}

bool PictureBudget::allowsUnread(QIODevice &device, std::int64_t fileSize)
{
    // Qt's X bitmap reader decodes the whole bitmap to tell whether it can
    // read the file, and tries that on any file no other reader claims: a
    // few kilobytes announcing 32000 x 32000 cost over a second before any
    // size could be asked.
    if (fileSize <= 0 || device.isSequential())
        return true;
    const QSize size = xbmHeaderSize(peekAt(device, 0, xbmHeaderBytes));
    return !size.isValid() || double(fileSize) >= xbmMinimumBytes(size);
}
