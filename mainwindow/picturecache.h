#pragma once

#include "platform/fileprobe.h"

#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>

class QImageReader;

// Prize pictures, decoded once per version of their file and kept scaled to
// the side the wheel draws them at. Each lookup costs one look at the path;
// a file replaced on disk changes its identity and is decoded again at the
// next lookup. Anything but an ordinary file draws nothing and is never
// opened, so a folder, a device or a pipe cannot block the caller.
class PictureCache
{
public:
    using Identity = FileProbe::Identity;

    struct Picture
    {
        Identity identity;
        QImage image; // scaled to side × side; null when the file does not load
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

    // The picture at path scaled to side × side (aspect ratio ignored, no
    // smoothing), with the identity of the file it came from. A picture
    // tagged with an orientation (photos from phones and cameras, in JPEG or
    // TIFF) is turned and mirrored as the tag says, as viewers show it.
    Picture fetch(const QString &path, int side);

    // Drops entries not fetched since the previous call; call once per frame.
    void endFrame();

    // Number of times a file was opened to be decoded, failed ones included.
    int decodeCount() const { return m_decodeCount; }

    static Identity identityOf(const QString &path);

private:
    struct Entry
    {
        Identity identity;
        QImage working;         // the decoded picture, possibly reduced
        QSize sourceSize;       // size announced by the file, turned as the picture is shown
        int scaledSide = -1;
        QImage scaled;
        bool usedThisFrame = true;
    };

    void decode(Entry &entry, const QString &path, int side);
    QImage read(QImageReader &reader, Entry &entry, int side, std::int64_t fileSize);

    QHash<QString, Entry> m_entries;
    int m_decodeCount = 0;
};
