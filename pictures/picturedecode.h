// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/fileprobe.h"

#include <QImage>
#include <QString>

#include <cstdint>

// One look at a prize picture's file, and its decode where the file changed:
// the work the picture cache hands to its threads. Every refusal rule
// applies here, before a pixel is decoded: anything but an ordinary file is
// never opened, so a folder, a device or a pipe cannot block; a header that
// announces more than the file's bytes can hold, or more memory than a
// decode may take, is turned away. Large pictures are kept reduced.
class PictureDecode
{
public:
    using Identity = FileProbe::Identity;

    // A decode that needs more memory than this is refused (the allocation
    // limit later Qt versions apply by default).
    static constexpr std::int64_t maxDecodeBytes = std::int64_t(256) << 20;
    // Larger pictures are kept at most this many pixels per side, or the
    // drawn side if that is larger. Pictures are drawn at 13 % of the
    // window's smaller side, so this serves windows up to about 1970 pixels
    // high without decoding again on a resize, while eight camera photos
    // take 2 MB instead of 380.
    static constexpr int workingSide = 256;

    struct Result
    {
        Identity identity;      // of the file as it was looked at
        bool unchanged = false; // the file is the one known: nothing decoded
        QImage image;           // null where the file does not load or was refused
        // The longest side image was reduced to, or 0 where it was kept
        // whole: a larger drawn side than this needs a new decode.
        int bound = 0;
    };

    // Looks at the file at path and, unless it is still the one known (null
    // where none is), decodes it for pictures drawn side pixels wide. A picture tagged with
    // an orientation (photos from phones and cameras, in JPEG or TIFF) is
    // turned and mirrored as the tag says, as viewers show it.
    static Result run(const QString &path, int side, const Identity *known);

    // Identity of the picture at path; a path into the program's resources
    // names a built-in file that never changes.
    static Identity identityOf(const QString &path);
};
