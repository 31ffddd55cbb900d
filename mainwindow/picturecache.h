// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow/workerqueue.h"
#include "platform/fileprobe.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <mutex>
#include <unordered_set>
#include <vector>

class QImageReader;

// Prize pictures, decoded once per version of their file and kept scaled to
// the side the wheel draws them at. Each lookup costs one look at the path.
// Decoding happens on worker threads, so a lookup never waits for one: the
// header is read and checked at once, then the picture decodes in the
// background and shows from the first lookup after it is done (the wheel
// looks its pictures up at every ring step, a hundred times a second). Until
// then a picture seen for the first time draws nothing and one whose file
// changed keeps showing its previous version. Anything but an ordinary file draws
// nothing and is never opened, so a folder, a device or a pipe cannot block
// the caller.
class PictureCache
{
public:
    using Identity = FileProbe::Identity;

    struct Picture
    {
        QImage image; // scaled to side × side; null when the file does not load or is not decoded yet
        bool pending = false; // nothing decoded yet for this path, and a decode is under way
    };

    // A decode that needs more memory than this is refused (the allocation
    // limit later Qt versions apply by default).
    static constexpr std::int64_t maxDecodeBytes = std::int64_t(256) << 20;
    // Larger pictures are kept at most this many pixels per side, or the
    // drawn side if that is larger. Pictures are drawn at 13 % of the
    // window's smaller side, so this serves windows up to about 1970 pixels
    // high without decoding again on a resize, while eight camera photos
    // take 2 MB instead of 380.
    static constexpr int workingSide = 256;
    // Pictures decoding at once; with the cap above this bounds the memory
    // that decodes in flight can take.
    static constexpr int maxParallelDecodes = 2;

    PictureCache();
    // Drops the decodes not started and waits for those running.
    ~PictureCache();

    PictureCache(const PictureCache &) = delete;
    PictureCache &operator=(const PictureCache &) = delete;

    // The picture at path scaled to side × side (aspect ratio ignored, no
    // smoothing). A picture tagged with an orientation (photos from phones
    // and cameras, in JPEG or TIFF) is turned and mirrored as the tag says,
    // as viewers show it.
    Picture fetch(const QString &path, int side);

    // Drops entries not fetched since the previous call; call once per frame.
    void endFrame();

    static Identity identityOf(const QString &path);

private:
    // The tests' way in (tests/support): wait for the decodes in flight and
    // count the files opened to be decoded.
    friend class PictureCacheProbe;

    // What the header said and how to decode: worked out before any work
    // is queued. The worker decodes only the version of the file it was
    // worked out from.
    struct Plan
    {
        Identity identity; // of the file whose header was read
        QSize stored;     // as the file stores the pixels
        QSize shown;      // turned as the orientation tag says
        QSize readScaled; // the size to ask the reader for, or invalid for its own
        QSize working;    // the size kept
    };

    struct Entry
    {
        Identity identity;       // of the version shown or being decoded
        QImage working;          // the decoded picture, possibly reduced
        int bound = 0;           // longest side working may have (or will, once decoded)
        int scaledSide = -1;
        QImage scaled;
        std::uint64_t ticket = 0; // of the decode in flight, 0 when none
        bool usedThisFrame = true;
    };

    struct Finished
    {
        QString path;
        std::uint64_t ticket = 0;
        QImage image;
    };

    void start(Entry &entry, const QString &path, int side);
    void forget(Entry &entry);
    void collect();
    static bool plan(QImageReader &reader, int side, std::int64_t fileSize, Plan &plan);
    static QImage decode(const QString &path, const Plan &plan);
    void deliver(Finished finished);

    // Touched by the owner's thread alone.
    QHash<QString, Entry> m_entries;
    std::uint64_t m_lastTicket = 0;
    int m_inFlight = 0;
    int m_decodeCount = 0;

    // Shared with the workers.
    std::mutex m_mutex;
    std::unordered_set<std::uint64_t> m_wanted; // tickets whose result is still wanted
    std::vector<Finished> m_finished;

    // Last, so that it is gone, its threads joined, before what they use.
    WorkerQueue m_workers;
};
