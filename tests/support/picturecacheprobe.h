// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pictures/picturecache.h"

#include <QMetaObject>
#include <QString>

// Drives a picture cache as the window's event loop does, from outside: lets
// the loop run until the cache's decodes are in, and counts the decodes the
// cache announces from the probe's making on.
class PictureCacheProbe
{
public:
    explicit PictureCacheProbe(PictureCache &cache);
    ~PictureCacheProbe();

    PictureCacheProbe(const PictureCacheProbe &) = delete;
    PictureCacheProbe &operator=(const PictureCacheProbe &) = delete;

    // Waits until no decode is wanted or under way; the next lookup shows
    // their results.
    void waitForDecodes() { m_cache.finish(); }

    // What a lookup gives once the decode it starts, if any, is done.
    PictureCache::Picture fetchDecoded(const QString &path, int side);

    // Decodes announced since the probe was made, refused files included.
    int decodes() const { return m_decodes; }

private:
    PictureCache &m_cache;
    int m_decodes = 0;
    QMetaObject::Connection m_counting;
};
