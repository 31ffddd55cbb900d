// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow/picturecache.h"

#include <QString>

// What tests and benchmarks may do inside the program's picture cache, which
// names this class its friend: wait for the decodes in flight, and count the
// files opened to be decoded.
class PictureCacheProbe
{
public:
    explicit PictureCacheProbe(PictureCache &cache) : m_cache(cache) {}

    // Waits until every decode queued so far has finished or was dropped;
    // the next fetch() shows their results.
    void waitForDecodes();

    // What fetch() gives once the decode it starts, if any, is done.
    PictureCache::Picture fetchDecoded(const QString &path, int side);

    // Times a picture file was opened to be decoded, failed ones included.
    int decodes() const;

private:
    PictureCache &m_cache;
};
