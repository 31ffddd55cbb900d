// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>

#include <cstdint>

class QIODevice;
class QImageReader;

// Whether a picture file holds enough bytes for the picture its header
// announces. A file cut short, or one whose header lies about its size, makes
// some readers fill the announced size pixel by pixel past the end of the
// file: a few bytes can cost seconds. Each format gets the bound of the best
// compression its encoding allows, so a real picture is never turned away.
class PictureBudget
{
public:
    // False when no file of fileSize bytes in the reader's format can hold a
    // picture of announced size. Reads the header where the encoding matters,
    // leaving the reader's device where it was. Formats without a known
    // bound, sequential devices and a fileSize of 0 (built-in pictures)
    // always pass.
    static bool allows(QImageReader &reader, QSize announced, std::int64_t fileSize);

    // The same for readers that decode the whole picture just to recognise
    // the format, which happens as soon as a reader is asked anything: call
    // before that, with the device at the start of the file. Leaves the
    // device where it was.
    static bool allowsUnread(QIODevice &device, std::int64_t fileSize);

    // The side of the largest icon an ICNS file holds, which Qt's reader does
    // not tell before decoding; invalid when the file's table of icons is
    // broken or an icon's own header announces more than its type allows.
    static QSize icnsSize(QIODevice &device);
};
