// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/picturedecode.h"

#include "pictures/picturebudget.h"

#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int defaultBitsPerPixel = 32;

// What the header said and how to decode, worked out before any pixel is.
struct Plan
{
    QSize stored;     // as the file stores the pixels
    QSize shown;      // turned as the orientation tag says
    QSize readScaled; // the size to ask the reader for, or invalid for its own
    QSize working;    // the size kept
};

bool isResource(const QString &path)
{
    return path.startsWith(QLatin1Char(':'));
}

// The size the JPEG reader decodes at when asked for target: libjpeg scales
// by M/8 with the smallest M that keeps both sides at least the target's.
QSize jpegDecodeSize(QSize source, QSize target)
{
    const double f = std::min(double(source.width()) / target.width(),
                              double(source.height()) / target.height());
    const int m = std::clamp(int(std::ceil(8 / f)), 1, 8);
    return QSize(int((std::int64_t(source.width()) * m + 7) / 8),
                 int((std::int64_t(source.height()) * m + 7) / 8));
}

int bitsPerPixel(QImageReader &reader)
{
    const QImage::Format format = reader.imageFormat();
    if (format == QImage::Format_Invalid)
        return defaultBitsPerPixel;
    return std::max(defaultBitsPerPixel, int(QImage::toPixelFormat(format).bitsPerPixel()));
}

// The size the file announces, as stored. Qt's ICNS reader tells none
// before decoding, so its table of icons is read instead.
QSize storedSize(QImageReader &reader)
{
    const QSize size = reader.size();
    if (!size.isValid() && reader.device() && reader.format() == "icns")
        return PictureBudget::icnsSize(*reader.device());
    return size;
}

// Reads the header through reader and decides how to decode, or refuses.
bool plan(QImageReader &reader, int side, std::int64_t fileSize, Plan &p)
{
    // Phones and cameras store the pixels as the sensor lay and tag how to
    // show them. The reader turns the picture after decoding it, so sizes
    // here are those of the picture as shown, and the size to decode at is
    // given as stored.
    reader.setAutoTransform(true);
    if (reader.device() && !PictureBudget::allowsUnread(*reader.device(), fileSize))
        return false;
    p.stored = storedSize(reader);
    if (!p.stored.isValid() || p.stored.isEmpty())
        return false; // no header we can trust, so no bound on the decode
    const bool sideways = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    p.shown = sideways ? p.stored.transposed() : p.stored;

    const int bound = std::max(PictureDecode::workingSide, side);
    p.working = QSize(std::min(p.shown.width(), bound), std::min(p.shown.height(), bound));
    QSize decoded = p.shown;
    if (p.working != p.shown && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        p.readScaled = sideways ? p.working.transposed() : p.working;
        if (reader.format() == "jpeg")
            decoded = jpegDecodeSize(p.shown, p.working);
    }
    const std::int64_t pixels = std::int64_t(decoded.width()) * decoded.height();
    if (pixels * bitsPerPixel(reader) / 8 > PictureDecode::maxDecodeBytes)
        return false;
    // A file too small for the pixels it announces is cut short or lying;
    // some readers would fill the whole size past its end.
    return PictureBudget::allows(reader, p.stored, fileSize);
}

QImage read(QImageReader &reader, const Plan &p)
{
    reader.setAutoTransform(true);
    if (p.readScaled.isValid())
        reader.setScaledSize(p.readScaled);
    QImage image = reader.read();
    if (image.size() != p.working && !image.isNull())
        image = image.scaled(p.working, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

// Plans with one reader and decodes with a fresh one from the file's start,
// so that nothing the header checks read is left in the way.
QImage planAndRead(QIODevice *file, const QString &resource, int side, Plan &p)
{
    {
        QImageReader reader;
        file ? reader.setDevice(file) : reader.setFileName(resource);
        if (!plan(reader, side, file ? file->size() : 0, p))
            return QImage();
    }
    if (file && !file->seek(0))
        return QImage();
    QImageReader reader;
    file ? reader.setDevice(file) : reader.setFileName(resource);
    return read(reader, p);
}

} // namespace

PictureDecode::Identity PictureDecode::identityOf(const QString &path)
{
    Identity id;
    if (isResource(path)) {
        id.exists = id.regular = QFile::exists(path);
        return id;
    }
    return FileProbe::identity(path);
}

PictureDecode::Result PictureDecode::run(const QString &path, int side, const Identity *known)
{
    Result result;
    // Looked at before it is opened: should the file be replaced in between,
    // the next look finds it newer than what was kept and decodes it again.
    result.identity = identityOf(path);
    if (known && *known == result.identity) {
        result.unchanged = true;
        return result;
    }
    if (!result.identity.regular)
        return result;
    Plan p;
    if (isResource(path)) {
        result.image = planAndRead(nullptr, path, side, p);
    } else {
        // Should a pipe have replaced the file since the look above, it is
        // turned away here rather than waited on.
        const std::unique_ptr<QFile> file = FileProbe::openRegular(path);
        if (!file)
            return result;
        result.image = planAndRead(file.get(), QString(), side, p);
    }
    // A picture that fits the bound is kept whole, and no later size needs
    // it decoded again.
    if (!result.image.isNull() && p.working != p.shown)
        result.bound = std::max(p.working.width(), p.working.height());
    return result;
}
