#include "resources/builtinimages.h"

QString BuiltinImages::path(Image image)
{
    static const std::array<QString, imageCount> paths = {
        QStringLiteral("://9.png"), QStringLiteral("://1.png"), QStringLiteral("://6.png"),
        QStringLiteral("://5.png"), QStringLiteral("://8.png"),
    };
    return paths[image];
}

const QImage &BuiltinImages::source(Image image)
{
    static std::array<QImage, imageCount> decoded;
    static std::array<bool, imageCount> done {};
    if (!done[image]) {
        decoded[image] = QImage(path(image));
        done[image] = true;
    }
    return decoded[image];
}

const QImage &BuiltinImages::scaled(Image image, QSize size)
{
    Scaled &entry = m_scaled[image];
    if (entry.size != size) {
        entry.size = size;
        // An empty size gives a null image, which draws nothing.
        const QImage &decoded = source(image);
        entry.image = decoded.isNull() ? QImage()
                                       : decoded.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    return entry.image;
}
