// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/picturecache.h"

#include "mainwindow/picturebudget.h"

#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <utility>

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

// The size the file announces, as stored. Qt's ICNS reader tells none
// before decoding, so its table of icons is read instead.
QSize storedSize(QImageReader &reader)
{
    const QSize size = reader.size();
    if (!size.isValid() && reader.device() && reader.format() == "icns")
        return PictureBudget::icnsSize(*reader.device());
    return size;
}

} // namespace

PictureCache::PictureCache()
    : m_workers(maxParallelDecodes)
{
}

PictureCache::~PictureCache()
{
    // Nothing wanted any more: decodes still queued return at once, and the
    // queue's destructor (m_workers goes first) waits for the running ones.
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_wanted.clear();
}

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
    if (m_inFlight > 0)
        collect();
    const Identity id = identityOf(path);
    auto it = m_entries.find(path);
    const bool known = it != m_entries.end();
    if (!known)
        it = m_entries.insert(path, Entry());
    Entry &entry = it.value();
    entry.usedThisFrame = true;

    // A reduced picture drawn larger than it was kept is decoded again at
    // the new size; meanwhile the smaller one is drawn enlarged.
    const bool tooSmall = entry.bound > 0 && side > entry.bound;
    if (!known || entry.identity != id || tooSmall) {
        entry.identity = id;
        start(entry, path, side);
    }
    if (entry.scaledSide != side) {
        entry.scaledSide = side;
        entry.scaled = entry.working.isNull()
            ? QImage()
            : entry.working.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    return Picture { entry.scaled, entry.ticket != 0 && entry.working.isNull() };
}

void PictureCache::endFrame()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->usedThisFrame) {
            it->usedThisFrame = false;
            ++it;
        } else {
            forget(it.value());
            it = m_entries.erase(it);
        }
    }
}

// Reads the header and, where it passes every check, queues the decode. What
// fails here draws nothing from now on; what is queued replaces the picture
// shown once it is done.
void PictureCache::start(Entry &entry, const QString &path, int side)
{
    forget(entry);
    const auto fail = [&entry] {
        entry.working = QImage();
        entry.bound = 0;
        entry.scaledSide = -1;
    };
    if (!entry.identity.regular)
        return fail();
    ++m_decodeCount;
    Plan p;
    p.identity = entry.identity;
    if (isResource(path)) {
        QImageReader reader(path);
        if (!plan(reader, side, 0, p))
            return fail();
    } else {
        // Should a pipe have replaced the file since the look in fetch(), it
        // is turned away here rather than waited on.
        const std::unique_ptr<QFile> file = FileProbe::openRegular(path);
        if (!file)
            return fail();
        QImageReader reader(file.get());
        if (!plan(reader, side, file->size(), p))
            return fail();
    }
    // A picture that fits the bound is kept whole, and no later size needs
    // it decoded again.
    entry.bound = p.working == p.shown ? 0 : std::max(p.working.width(), p.working.height());

    const std::uint64_t ticket = ++m_lastTicket;
    entry.ticket = ticket;
    ++m_inFlight;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_wanted.insert(ticket);
    }
    m_workers.post([this, path, p, ticket] {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_wanted.count(ticket) == 0)
                return; // replaced or forgotten before it started
        }
        deliver(Finished { path, ticket, decode(path, p) });
    });
}

// Gives up the decode in flight for entry, if any: not started, it will not
// be; running, its result is dropped.
void PictureCache::forget(Entry &entry)
{
    if (entry.ticket == 0)
        return;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_wanted.erase(entry.ticket);
    }
    entry.ticket = 0;
    --m_inFlight;
}

// Runs on a worker thread.
void PictureCache::deliver(Finished finished)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_wanted.count(finished.ticket) != 0)
        m_finished.push_back(std::move(finished));
}

// Takes in the decodes finished since the last look.
void PictureCache::collect()
{
    std::vector<Finished> finished;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        finished.swap(m_finished);
        for (const Finished &f : finished)
            m_wanted.erase(f.ticket);
    }
    for (Finished &f : finished) {
        const auto it = m_entries.find(f.path);
        if (it == m_entries.end() || it->ticket != f.ticket)
            continue; // forgotten meanwhile; m_inFlight already counts it out
        Entry &entry = it.value();
        entry.ticket = 0;
        --m_inFlight;
        entry.working = std::move(f.image);
        if (entry.working.isNull())
            entry.bound = 0;
        entry.scaledSide = -1;
    }
}

// Reads the header through reader and decides how to decode, or refuses.
bool PictureCache::plan(QImageReader &reader, int side, std::int64_t fileSize, Plan &p)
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
    const QSize size = sideways ? p.stored.transposed() : p.stored;
    p.shown = size;

    const int bound = std::max(workingSide, side);
    p.working = QSize(std::min(size.width(), bound), std::min(size.height(), bound));
    QSize decoded = size;
    const bool isJpeg = reader.format() == "jpeg";
    if (p.working != size && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        p.readScaled = sideways ? p.working.transposed() : p.working;
        if (isJpeg)
            decoded = jpegDecodeSize(size, p.working);
    }
    const std::int64_t pixels = std::int64_t(decoded.width()) * decoded.height();
    if (pixels * bitsPerPixel(reader) / 8 > maxDecodeBytes)
        return false;
    // A file too small for the pixels it announces is cut short or lying;
    // some readers would fill the whole size past its end.
    return PictureBudget::allows(reader, p.stored, fileSize);
}

// Runs on a worker thread: opens the file again and decodes it as planned,
// or gives a null image where the file is no longer the one planned.
QImage PictureCache::decode(const QString &path, const Plan &p)
{
    std::unique_ptr<QFile> file;
    QImageReader reader;
    if (isResource(path)) {
        reader.setFileName(path);
    } else {
        file = FileProbe::openRegular(path);
        if (!file)
            return QImage();
        reader.setDevice(file.get());
    }
    // Replaced since its header was read: the next look sees the new
    // identity and plans again. The file is looked at once it is open, so
    // the version read is the one planned.
    if (file && FileProbe::identity(path) != p.identity)
        return QImage();
    reader.setAutoTransform(true);
    if (p.readScaled.isValid())
        reader.setScaledSize(p.readScaled);
    QImage image = reader.read();
    if (image.size() != p.working && !image.isNull())
        image = image.scaled(p.working, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}
