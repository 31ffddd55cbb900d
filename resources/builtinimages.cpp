// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/builtinimages.h"

#include <QLatin1String>
#include <QRgb>

#include <array>

namespace {

// Finds the wheel's artwork in the resources, decodes and scales it, and tests it for
// transparency. Image indexes this array, so its order must follow the enum.
constexpr std::array<const char *, BuiltinImages::imageCount> resourcePaths = {
    "://9.png", "://1.png", "://6.png", "://5.png", "://8.png",
};

} // namespace

QString BuiltinImages::path(Image image)
{
    return QLatin1String(resourcePaths[image]);
}

QImage BuiltinImages::decoded(Image image)
{
    return QImage(path(image));
}

QImage BuiltinImages::scaled(const QImage &decoded, QSize size)
{
    // A failed decode arrives here as a null image and stays null.
    if (decoded.isNull() || size.isEmpty())
        return QImage();
    return decoded.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

bool BuiltinImages::isOpaque(const QImage &image)
{
    // A null image has no alpha channel either, so it counts as opaque.
    if (!image.hasAlphaChannel())
        return true;
    // One 32-bit layout lets the loop read every source format as QRgb.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(row[x]) != 255)
                return false;
    }
    return true;
}
