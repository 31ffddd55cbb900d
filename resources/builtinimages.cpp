// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/builtinimages.h"

#include <QLatin1String>
#include <QRgb>

namespace {

constexpr std::array<const char *, BuiltinImages::imageCount> resourcePaths = {
    "://9.png", "://1.png", "://6.png", "://5.png", "://8.png",
};

bool allOpaque(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return true;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(row[x]) != 255)
                return false;
    }
    return true;
}

} // namespace

std::array<BuiltinImages::Decoded, BuiltinImages::imageCount> BuiltinImages::s_decoded;

QString BuiltinImages::path(Image image)
{
    return QLatin1String(resourcePaths[image]);
}

BuiltinImages::Decoded &BuiltinImages::decoded(Image image)
{
    Decoded &entry = s_decoded[image];
    if (!entry.done) {
        entry.image = QImage(path(image));
        entry.done = true;
    }
    return entry;
}

QImage BuiltinImages::source(Image image)
{
    return decoded(image).image;
}

void BuiltinImages::forgetDecoded(Image image)
{
    Decoded &entry = s_decoded[image];
    entry.image = QImage();
    entry.done = false; // what is known of its pixels stays
}

bool BuiltinImages::isOpaque(Image image)
{
    Decoded &entry = s_decoded[image];
    if (!entry.opacityKnown) {
        entry.opaque = allOpaque(decoded(image).image);
        entry.opacityKnown = true;
    }
    return entry.opaque;
}

const QImage &BuiltinImages::scaled(Image image, QSize size)
{
    Scaled &entry = m_scaled[image];
    if (entry.size != size) {
        entry.size = size;
        // An empty size gives a null image, which draws nothing.
        const QImage decodedImage = source(image);
        entry.image = decodedImage.isNull()
            ? QImage()
            : decodedImage.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    return entry.image;
}

void BuiltinImages::release(Image image)
{
    m_scaled[image] = Scaled();
}
