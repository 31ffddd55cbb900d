#include "mainwindow/picturecache.h"

#include "mainwindow/picturebudget.h"

#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace {

constexpr int defaultBitsPerPixel = 32;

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

} // namespace

PictureCache::Identity PictureCache::identityOf(const QString &path)
{
    Identity id;
    if (isResource(path)) {
        // Built into the program and never changing.
        id.exists = id.regular = QFile::exists(path);
        return id;
    }
    return FileProbe::identity(path);
}

PictureCache::Picture PictureCache::fetch(const QString &path, int side)
{
    const Identity id = identityOf(path);
    auto it = m_entries.find(path);
    const bool known = it != m_entries.end();
    if (!known)
        it = m_entries.insert(path, Entry());
    Entry &entry = it.value();
    entry.usedThisFrame = true;

    const bool reduced = !entry.working.isNull() && entry.working.size() != entry.sourceSize;
    const bool tooSmall = reduced && side > std::max(entry.working.width(), entry.working.height());
    if (!known || entry.identity != id || tooSmall) {
        entry.identity = id;
        decode(entry, path, side);
    }
    if (entry.scaledSide != side) {
        entry.scaledSide = side;
        entry.scaled = entry.working.isNull()
            ? QImage()
            : entry.working.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    return Picture { id, entry.scaled };
}

void PictureCache::endFrame()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->usedThisFrame) {
            it->usedThisFrame = false;
            ++it;
        } else {
            it = m_entries.erase(it);
        }
    }
}

void PictureCache::decode(Entry &entry, const QString &path, int side)
{
    entry.working = QImage();
    entry.sourceSize = QSize();
    entry.scaledSide = -1;
    if (!entry.identity.regular)
        return;
    ++m_decodeCount;
    if (isResource(path)) {
        QImageReader reader(path);
        entry.working = read(reader, entry, side, 0);
        return;
    }
    // Should a pipe have replaced the file since the look in fetch(), it is
    // turned away here rather than waited on.
    const std::unique_ptr<QFile> file = FileProbe::openRegular(path);
    if (!file)
        return;
    QImageReader reader(file.get());
    entry.working = read(reader, entry, side, file->size());
}

QImage PictureCache::read(QImageReader &reader, Entry &entry, int side, std::int64_t fileSize)
{
    // Phones and cameras store the pixels as the sensor lay and tag how to
    // show them. The reader turns the picture after decoding it, so sizes
    // here are those of the picture as shown, and the size to decode at is
    // given as stored.
    reader.setAutoTransform(true);
    if (reader.device() && !PictureBudget::allowsUnread(*reader.device(), fileSize))
        return QImage();
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty())
        return QImage(); // no header we can trust, so no bound on the decode
    const bool sideways = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize size = sideways ? stored.transposed() : stored;
    entry.sourceSize = size;

    const int bound = std::max(workingSide, side);
    const QSize working(std::min(size.width(), bound), std::min(size.height(), bound));
    QSize decoded = size;
    const bool isJpeg = reader.format() == "jpeg";
    if (working != size && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        reader.setScaledSize(sideways ? working.transposed() : working);
        if (isJpeg)
            decoded = jpegDecodeSize(size, working);
    }
    const std::int64_t pixels = std::int64_t(decoded.width()) * decoded.height();
    if (pixels * bitsPerPixel(reader) / 8 > maxDecodeBytes)
        return QImage();
    // A file too small for the pixels it announces is cut short or lying;
    // some readers would fill the whole size past its end.
    if (!PictureBudget::allows(reader, stored, fileSize))
        return QImage();

    QImage image = reader.read();
    if (image.size() != working && !image.isNull())
        image = image.scaled(working, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}
