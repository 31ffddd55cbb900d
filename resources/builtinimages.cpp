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

QString BuiltinImages::path(Image image)
{
    return QLatin1String(resourcePaths[image]);
}

QImage BuiltinImages::source(Image image)
{
    QImage &decoded = m_images[image].decoded;
    if (decoded.isNull())
        decoded = QImage(path(image));
    return decoded;
}

void BuiltinImages::forgetDecoded(Image image)
{
    m_images[image].decoded = QImage();
}

bool BuiltinImages::isOpaque(Image image)
{
    std::optional<bool> &opaque = m_images[image].opaque;
    if (!opaque)
        opaque = allOpaque(source(image));
    return *opaque;
}

const QImage &BuiltinImages::scaled(Image image, QSize size)
{
    Kept &kept = m_images[image];
    if (kept.scaledSize != size) {
        kept.scaledSize = size;
        // An empty size gives a null image, which draws nothing.
        const QImage decoded = source(image);
        kept.scaled = decoded.isNull() ? QImage() : decoded.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    return kept.scaled;
}

void BuiltinImages::release(Image image)
{
    Kept &kept = m_images[image];
    kept.scaledSize = QSize();
    kept.scaled = QImage();
}
