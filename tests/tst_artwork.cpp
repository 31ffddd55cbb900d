// SPDX-License-Identifier: GPL-3.0-or-later
// Checks the built-in artwork for the properties the wheel renderer relies on:
// sizes, transparency, the sector colours and where the transparent parts lie.
#include <QColor>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QImageReader>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>

#include "mainwindow/render/wheelgeometry.h"
// Its constants are the geometry the generator guarantees; the drawing
// functions behind it are only there when the artwork library is linked
// (WHEEL_HAVE_ARTWORK).
#include "tools/artgen/artwork.h"

namespace {

// Where the generator centres the lamps, over the ring radius; only used to find them.
constexpr double ringLampRadius = 495.5 / 520.0;
constexpr double discProbeRadius = 0.3; // of the side, where the sector colours are checked
constexpr double degreesToRadians = M_PI / 180.0;

// Painting with antialiasing is not bit-identical between Qt versions or the
// CPU code paths Qt picks, so the pictures the generator paints are compared
// with the committed ones within a tolerance. The comparison is made on
// premultiplied pixels, which is what gets composited: storing a nearly
// transparent pixel un-premultiplied turns a rounding step into a large jump
// in its colour. It is then taken over 4 x 4 blocks, so that edge pixels
// whose coverage came out a little different do not count one by one.
//
// Measured against the committed files: Qt 5.15 with its SSE4/AVX2/AVX-512
// paths and with all of them switched off paints identical premultiplied
// pixels (the PNGs still differ: one level in a few hundred faint pixels per
// picture, from un-premultiplying); Qt 6.4 differs by at most 2 levels in a
// pixel, 0.375 in a block mean and 0.001 in the mean over the picture.
//
// A block mean may move by 8 levels per channel. An edge of full contrast
// across a block moves its mean by 64 levels per pixel it shifts, so coverage
// differences worth up to 1/8 pixel pass, more than 20 times what was
// measured, while an edge moved by a whole pixel or a flat area recoloured
// by more than 8 levels fails.
constexpr int blockSide = 4;
constexpr double blockTolerance = 8.0;
// The mean absolute difference per channel and pixel may reach 1 level: a
// rounding difference of one level everywhere passes, a faint colour change
// over a large area, smaller than the block tolerance, does not.
constexpr double meanTolerance = 1.0;

QImage load(const QString &path)
{
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

// Point at a distance from the centre, clockwise from straight up, in pixel
// coordinates whose pixel centres lie at x + 0.5.
QPointF polar(QPointF centre, double rx, double ry, double degrees)
{
    const double a = degrees * degreesToRadians;
    return centre + QPointF(rx * std::sin(a), -ry * std::cos(a));
}

QPointF centreOf(const QImage &image)
{
    return QPointF(image.width() / 2.0, image.height() / 2.0);
}

QRgb pixelAt(const QImage &image, QPointF p)
{
    return image.pixel(int(std::floor(p.x())), int(std::floor(p.y())));
}

// Average colour of the pixels within a small radius, weighted by alpha.
QColor averageAround(const QImage &image, QPointF p, double radius)
{
    double r = 0, g = 0, b = 0, weight = 0;
    for (int y = int(p.y() - radius); y <= int(p.y() + radius); ++y) {
        for (int x = int(p.x() - radius); x <= int(p.x() + radius); ++x) {
            if (std::hypot(x + 0.5 - p.x(), y + 0.5 - p.y()) > radius)
                continue;
            const QRgb c = image.pixel(x, y);
            const double a = qAlpha(c);
            r += qRed(c) * a;
            g += qGreen(c) * a;
            b += qBlue(c) * a;
            weight += a;
        }
    }
    if (weight == 0)
        return QColor(0, 0, 0, 0);
    return QColor(int(r / weight), int(g / weight), int(b / weight));
}

// Calls `check` for every pixel with its centre's normalised elliptic distance
// from the picture's centre (1 at the half width and half height).
void forEachPixel(const QImage &image, const std::function<void(int x, int y, double d)> &check)
{
    const double hx = image.width() / 2.0;
    const double hy = image.height() / 2.0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            check(x, y, std::hypot((x + 0.5 - hx) / hx, (y + 0.5 - hy) / hy));
    }
}

int colourDistance(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Extent of the pixels in one row that are more than half opaque: first and last column.
QPair<int, int> opaqueSpan(const QImage &image, int y)
{
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (qAlpha(image.pixel(x, y)) > 128) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {first, last};
}

// Collects the pixels that break a rule, to report the first of them.
struct Violations
{
    int count = 0;
    QString first;
    void add(const QString &what)
    {
        if (count++ == 0)
            first = what;
    }
};

QString sourceFile(const QString &relative)
{
    return QFINDTESTDATA(QStringLiteral("../") + relative);
}

struct ImageDifference
{
    double worstBlock = 0; // largest change of a block's mean in one channel, in levels
    QPoint worstBlockAt;   // that block's top-left pixel
    double mean = 0;       // mean absolute difference per channel and pixel, in levels

    bool withinTolerance() const { return worstBlock <= blockTolerance && mean <= meanTolerance; }
    QString describe() const
    {
        return QStringLiteral("block at %1,%2 differs by %3 (at most %4), mean %5 (at most %6)")
            .arg(worstBlockAt.x())
            .arg(worstBlockAt.y())
            .arg(worstBlock, 0, 'f', 3)
            .arg(blockTolerance)
            .arg(mean, 0, 'f', 4)
            .arg(meanTolerance);
    }
};

// Both images must have the same size. Blocks at the right and bottom edges
// take what is left there.
ImageDifference difference(const QImage &a, const QImage &b)
{
    const QImage pa = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage pb = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ImageDifference result;
    double total = 0;
    for (int by = 0; by < pa.height(); by += blockSide) {
        for (int bx = 0; bx < pa.width(); bx += blockSide) {
            int sums[4] = {};
            int pixels = 0;
            for (int y = by; y < std::min(by + blockSide, pa.height()); ++y) {
                for (int x = bx; x < std::min(bx + blockSide, pa.width()); ++x) {
                    const QRgb p = pa.pixel(x, y);
                    const QRgb q = pb.pixel(x, y);
                    const int d[4] = {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q),
                                      qAlpha(p) - qAlpha(q)};
                    for (int c = 0; c < 4; ++c) {
                        sums[c] += d[c];
                        total += std::abs(d[c]);
                    }
                    ++pixels;
                }
            }
            for (int sum : sums) {
                const double blockMean = std::abs(sum) / double(pixels);
                if (blockMean > result.worstBlock) {
                    result.worstBlock = blockMean;
                    result.worstBlockAt = QPoint(bx, by);
                }
            }
        }
    }
    result.mean = total / (4.0 * pa.width() * pa.height());
    return result;
}

// Changes made to a committed picture: some of the size of the differences
// between renderings, which the comparison must let through, and some real
// changes to the drawing, which it must catch.
enum class Change {
    OneLevelLighter,
    EdgesMoreOpaque,
    SectorRecoloured,
    LampMoved,
    LampRecoloured,
    DotRemoved,
    ShiftedOnePixel,
    ThreeLevelsDarker,
};

QImage premultiplied(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Sets every channel of every pixel through f(x, y, channel, value) with the
// channel 3 being alpha, keeping each colour within its premultiplied alpha.
QImage mapChannels(const QImage &image, const std::function<int(int x, int y, int channel, int value)> &f)
{
    QImage result = premultiplied(image);
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x) {
            const QRgb p = result.pixel(x, y);
            const int a = std::clamp(f(x, y, 3, qAlpha(p)), 0, 255);
            const auto colour = [&](int channel, int value) { return std::clamp(f(x, y, channel, value), 0, a); };
            result.setPixel(x, y, qRgba(colour(0, qRed(p)), colour(1, qGreen(p)), colour(2, qBlue(p)), a));
        }
    }
    return result;
}

// Copies the pixels within radius of centre from the picture as drawn with
// the transform, as a change to one element that leaves the rest alone.
QImage redrawnWithin(const QImage &image, QPointF centre, double radius, const QTransform &transform)
{
    QImage result = premultiplied(image);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addEllipse(centre, radius, radius);
    painter.setClipPath(clip);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setTransform(transform);
    painter.drawImage(0, 0, image);
    return result;
}

QTransform rotationAbout(QPointF centre, double degrees)
{
    return QTransform().translate(centre.x(), centre.y()).rotate(degrees).translate(-centre.x(), -centre.y());
}

QImage changed(const QImage &image, Change change)
{
    const QPointF centre = centreOf(image);
    switch (change) {
    case Change::OneLevelLighter:
        return mapChannels(image, [](int, int, int channel, int value) { return channel == 3 ? value : value + 1; });
    case Change::EdgesMoreOpaque: {
        // As if the edges had been found to cover 1/40 of a pixel more.
        const QImage source = premultiplied(image);
        return mapChannels(source, [&](int x, int y, int channel, int value) {
            const int a = qAlpha(source.pixel(x, y));
            if (a == 0 || a == 255)
                return value;
            const int more = std::min(a + 6, 255);
            return channel == 3 ? more : value * more / a;
        });
    }
    case Change::SectorRecoloured:
        // The top sector from #00C8F0 to #00B8F0.
        return mapChannels(image, [&](int x, int y, int channel, int value) {
            const QPointF p(x + 0.5 - centre.x(), y + 0.5 - centre.y());
            const double degrees = std::atan2(p.x(), -p.y()) / degreesToRadians;
            const double d = std::hypot(p.x() / centre.x(), p.y() / centre.y());
            const bool inSector = std::abs(degrees) < 20 && d > 0.3 && d < 0.9;
            return channel == 1 && inSector ? value - 16 : value;
        });
    case Change::LampMoved:
    case Change::LampRecoloured: {
        const double r = ringLampRadius * image.width() / 2.0;
        const QPointF top = polar(centre, r, r, 0);
        if (change == Change::LampMoved)
            return redrawnWithin(image, top, 22, QTransform::fromTranslate(3, 0));
        // The lamp 10 degrees on, of the next colour, turned to the top.
        return redrawnWithin(image, top, 22, rotationAbout(centre, -10));
    }
    case Change::DotRemoved: {
        // The rim carries 16 dots, the first 11.25 degrees from the top; turning
        // the badge by that much puts the gap between two dots in its place.
        const double orbit = 0.417 * image.width(); // midway across the rim
        return redrawnWithin(image, polar(centre, orbit, orbit, 11.25), 11, rotationAbout(centre, 11.25));
    }
    case Change::ShiftedOnePixel: {
        QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
        result.fill(Qt::transparent);
        QPainter(&result).drawImage(1, 0, image);
        return result;
    }
    case Change::ThreeLevelsDarker:
        return mapChannels(image, [](int, int, int channel, int value) { return channel == 3 ? value : value - 3; });
    }
    return image;
}

} // namespace

Q_DECLARE_METATYPE(Change)

class ArtworkTest : public QObject
{
    Q_OBJECT

private slots:
    void sizes_data();
    void sizes();
    void discSectorColours_data();
    void discSectorColours();
    void discTransparentOutsideRim();
    void discHoleIsCoveredByBadge();
    void ringTransparentOutsideBand();
    void ringLamps_data();
    void ringLamps();
    void pointerTipAtTop();
    void icons_data();
    void icons();
    void samplePicturesAreDistinct();
    void platformIconsHoldEverySize_data();
    void platformIconsHoldEverySize();
    void comparisonTolerance_data();
    void comparisonTolerance();
#ifdef WHEEL_HAVE_ARTWORK
    void generatorMatchesCommittedFiles_data();
    void generatorMatchesCommittedFiles();
#endif
};

void ArtworkTest::sizes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("alpha");
    using namespace Artwork;
    QTest::newRow("background") << "://9.png" << QSize(backgroundWidth, backgroundHeight) << false;
    QTest::newRow("ring of lights") << "://1.png" << QSize(ringSide, ringSide) << true;
    QTest::newRow("sector disc") << "://6.png" << QSize(discWidth, discHeight) << true;
    QTest::newRow("centre badge") << "://5.png" << QSize(badgeSide, badgeSide) << true;
    QTest::newRow("pointer") << "://8.png" << QSize(pointerWidth, pointerHeight) << true;
    QTest::newRow("application icon") << ":/appicon/icon.png" << QSize(iconSide, iconSide) << true;
}

void ArtworkTest::sizes()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(bool, alpha);
    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), size);
    QCOMPARE(image.hasAlphaChannel(), alpha);
}

void ArtworkTest::discSectorColours_data()
{
    QTest::addColumn<int>("sector");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("hueLow");
    QTest::addColumn<int>("hueHigh");
    const QColor cyan(Artwork::sectorRgb[0]), pink(Artwork::sectorRgb[1]), green(Artwork::sectorRgb[2]),
        yellow(Artwork::sectorRgb[3]);
    QTest::newRow("top: cyan") << 0 << cyan << 180 << 200;
    QTest::newRow("45: deep pink") << 1 << pink << 315 << 340;
    QTest::newRow("90: green") << 2 << green << 115 << 145;
    QTest::newRow("135: yellow") << 3 << yellow << 40 << 60;
    QTest::newRow("180: cyan") << 4 << cyan << 180 << 200;
    QTest::newRow("225: deep pink") << 5 << pink << 315 << 340;
    QTest::newRow("270: green") << 6 << green << 115 << 145;
    QTest::newRow("315: yellow") << 7 << yellow << 40 << 60;
}

void ArtworkTest::discSectorColours()
{
    QFETCH(int, sector);
    QFETCH(QColor, colour);
    QFETCH(int, hueLow);
    QFETCH(int, hueHigh);
    const QImage disc = load("://6.png");
    const QPointF p = polar(centreOf(disc), discProbeRadius * disc.width(), discProbeRadius * disc.height(),
                            sector * 45.0);
    const QColor seen = QColor::fromRgba(pixelAt(disc, p));
    QCOMPARE(seen.alpha(), 255);
    QVERIFY2(seen.hue() >= hueLow && seen.hue() <= hueHigh, qPrintable(seen.name()));
    QVERIFY2(seen.saturation() > 150, qPrintable(seen.name()));
    QVERIFY2(colourDistance(seen, colour) <= 24, qPrintable(seen.name()));
}

void ArtworkTest::discTransparentOutsideRim()
{
    const QImage disc = load("://6.png");
    Violations beyondRim;
    Violations holesInSectors;
    forEachPixel(disc, [&](int x, int y, double d) {
        const int alpha = qAlpha(disc.pixel(x, y));
        if (d > Artwork::discOuterFraction && alpha != 0)
            beyondRim.add(QStringLiteral("pixel %1,%2 has alpha %3").arg(x).arg(y).arg(alpha));
        if (d < 0.9 && d > 0.4 && alpha != 255)
            holesInSectors.add(QStringLiteral("pixel %1,%2 has alpha %3").arg(x).arg(y).arg(alpha));
    });
    QVERIFY2(beyondRim.count == 0, qPrintable(beyondRim.first));
    QVERIFY2(holesInSectors.count == 0, qPrintable(holesInSectors.first));
}

// The hole in the disc must be transparent, and the badge drawn over it in the
// window must hide every pixel of it that is not fully opaque.
void ArtworkTest::discHoleIsCoveredByBadge()
{
    const QImage disc = load("://6.png");
    const QImage badge = load("://5.png");
    QCOMPARE(qAlpha(pixelAt(disc, centreOf(disc))), 0);

    // Radius the opaque badge reaches, in disc pixels once both are scaled, less
    // one pixel for the nearest-neighbour scaling of each.
    const double covered = Artwork::badgeOpaqueFraction / 2 * WheelGeometry::badgeFactor
            / WheelGeometry::discFactor * disc.width() - 2.0;
    const double hx = disc.width() / 2.0;
    const double hy = disc.height() / 2.0;
    Violations inHole;
    Violations beside;
    forEachPixel(disc, [&](int x, int y, double d) {
        const int alpha = qAlpha(disc.pixel(x, y));
        if (d < Artwork::discClearHoleFraction && alpha != 0)
            inHole.add(QStringLiteral("pixel %1,%2 has alpha %3").arg(x).arg(y).arg(alpha));
        const double pixels = std::hypot(x + 0.5 - hx, (y + 0.5 - hy) * hx / hy);
        if (d < 0.4 && alpha < 255 && pixels >= covered)
            beside.add(QStringLiteral("pixel %1,%2 with alpha %3").arg(x).arg(y).arg(alpha));
    });
    QVERIFY2(inHole.count == 0, qPrintable(inHole.first));
    QVERIFY2(beside.count == 0, qPrintable(beside.first));
    Violations seeThrough;
    forEachPixel(badge, [&](int x, int y, double d) {
        if (d < Artwork::badgeOpaqueFraction && qAlpha(badge.pixel(x, y)) != 255)
            seeThrough.add(QStringLiteral("pixel %1,%2").arg(x).arg(y));
    });
    QVERIFY2(seeThrough.count == 0, qPrintable(seeThrough.first));
}

void ArtworkTest::ringTransparentOutsideBand()
{
    const QImage ring = load("://1.png");
    const double radius = ring.width() / 2.0;
    Violations offBand;
    forEachPixel(ring, [&](int x, int y, double d) {
        const double pixels = d * radius;
        const int alpha = qAlpha(ring.pixel(x, y));
        if ((pixels < Artwork::ringInnerFraction * radius || pixels > radius - 1) && alpha != 0)
            offBand.add(QStringLiteral("pixel %1,%2 has alpha %3").arg(x).arg(y).arg(alpha));
    });
    QVERIFY2(offBand.count == 0, qPrintable(offBand.first));
}

void ArtworkTest::ringLamps_data()
{
    QTest::addColumn<int>("degrees");
    for (int degrees = 0; degrees < 360; degrees += 10)
        QTest::addRow("%d", degrees) << degrees;
}

// One lamp every 10 degrees with a star between each two; the four colours
// repeat every 40 degrees, so each 10-degree ring step moves the lamps on by one.
void ArtworkTest::ringLamps()
{
    QFETCH(int, degrees);
    const QImage ring = load("://1.png");
    const double r = ringLampRadius * ring.width() / 2.0;
    const auto lamp = [&](int at) { return averageAround(ring, polar(centreOf(ring), r, r, at), 6); };
    const QColor here = lamp(degrees);
    QVERIFY2(here.saturation() > 80, qPrintable(here.name()));
    QVERIFY2(colourDistance(here, lamp(degrees + 40)) <= 30, qPrintable(here.name()));
    QVERIFY2(colourDistance(here, lamp(degrees + 10)) >= 120, qPrintable(here.name()));
    QVERIFY2(colourDistance(here, lamp(degrees + 20)) >= 120, qPrintable(here.name()));

    const QColor star = averageAround(ring, polar(centreOf(ring), r, r, degrees + 5), 4);
    QVERIFY2(star.hue() >= 40 && star.hue() <= 65, qPrintable(star.name()));
    QVERIFY2(star.red() > 200 && star.green() > 170, qPrintable(star.name()));
}

void ArtworkTest::pointerTipAtTop()
{
    const QImage pointer = load("://8.png");
    const int h = pointer.height();
    const double middle = pointer.width() / 2.0;
    int top = 0;
    while (top < h && opaqueSpan(pointer, top).first < 0)
        ++top;
    QVERIFY2(top < h / 10, "the tip should be at the top");
    for (int y = top; y < h / 4; ++y) {
        const auto span = opaqueSpan(pointer, y);
        QVERIFY(std::abs((span.first + span.second + 1) / 2.0 - middle) <= 1.0);
    }
    int previous = 0;
    for (double fraction : {0.1, 0.3, 0.5, 0.7, 0.9}) {
        const auto span = opaqueSpan(pointer, int(fraction * h));
        const int width = span.second - span.first + 1;
        QVERIFY2(width > previous, qPrintable(QString::number(fraction)));
        previous = width;
    }
    QVERIFY(previous >= pointer.width() * 3 / 4);
}

void ArtworkTest::icons_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("side");
    QTest::newRow("built in") << ":/appicon/icon.png" << 32;
    for (int side : {32, 64, 128, 256})
        QTest::addRow("hicolor %d", side) << sourceFile(QStringLiteral("resources/icons/luckywheel-%1.png").arg(side)) << side;
}

// A round badge: opaque in the middle, transparent in the corners.
void ArtworkTest::icons()
{
    QFETCH(QString, path);
    QFETCH(int, side);
    const QImage icon = load(path);
    QCOMPARE(icon.size(), QSize(side, side));
    QCOMPARE(qAlpha(icon.pixel(side / 2, side / 2)), 255);
    QCOMPARE(qAlpha(icon.pixel(side / 2, 1)), 255);
    QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(icon.pixel(side - 1, side - 1)), 0);
}

void ArtworkTest::samplePicturesAreDistinct()
{
    QVector<QImage> pictures;
    for (int k = 0; k < 8; ++k) {
        const QString path = sourceFile(QStringLiteral("resources/pic/%1.png").arg(k));
        const QImage picture = load(path);
        QVERIFY2(!picture.isNull(), qPrintable(path));
        QCOMPARE(picture.size(), QSize(256, 256));
        QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
        int opaque = 0;
        forEachPixel(picture, [&](int x, int y, double) { opaque += qAlpha(picture.pixel(x, y)) == 255; });
        QVERIFY2(opaque > 256 * 256 / 5, qPrintable(path)); // a bold drawing, not a speck
        pictures.append(picture);
    }
    // Pairwise distinct in more than a few pixels: each is its own drawing.
    for (int a = 0; a < pictures.size(); ++a) {
        for (int b = a + 1; b < pictures.size(); ++b) {
            int different = 0;
            for (int y = 0; y < 256; y += 2) {
                for (int x = 0; x < 256; x += 2)
                    different += colourDistance(pictures[a].pixelColor(x, y), pictures[b].pixelColor(x, y)) > 60;
            }
            QVERIFY2(different > 256 * 256 / 4 / 10, qPrintable(QStringLiteral("%1 and %2").arg(a).arg(b)));
        }
    }
}

void ArtworkTest::comparisonTolerance_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("similar");
    QTest::newRow("background: one level lighter") << "://9.png" << Change::OneLevelLighter << true;
    QTest::newRow("badge: edges a little more opaque") << "://5.png" << Change::EdgesMoreOpaque << true;
    QTest::newRow("pointer: edges a little more opaque") << "://8.png" << Change::EdgesMoreOpaque << true;
    QTest::newRow("disc: top sector 16 levels less green") << "://6.png" << Change::SectorRecoloured << false;
    QTest::newRow("ring: top lamp 3 pixels to the right") << "://1.png" << Change::LampMoved << false;
    QTest::newRow("ring: top lamp in the next colour") << "://1.png" << Change::LampRecoloured << false;
    QTest::newRow("badge: a rim dot removed") << "://5.png" << Change::DotRemoved << false;
    QTest::newRow("pointer: one pixel to the right") << "://8.png" << Change::ShiftedOnePixel << false;
    QTest::newRow("background: 3 levels darker") << "://9.png" << Change::ThreeLevelsDarker << false;
}

// The tolerance below which a painted picture counts as the committed one
// must let rendering differences through and catch changes to the drawing.
void ArtworkTest::comparisonTolerance()
{
    QFETCH(QString, path);
    QFETCH(Change, change);
    QFETCH(bool, similar);
    const QImage committed(path);
    QVERIFY2(!committed.isNull(), qPrintable(path));
    const QImage other = changed(committed, change);
    QCOMPARE(other.size(), committed.size());
    const ImageDifference d = difference(committed, other);
    QVERIFY2(d.withinTolerance() == similar, qPrintable(d.describe()));
}

#ifdef WHEEL_HAVE_ARTWORK
void ArtworkTest::generatorMatchesCommittedFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QImage>("painted");
    for (const Artwork::Piece &piece : Artwork::allPieces())
        QTest::newRow(qPrintable(piece.path)) << piece.path << piece.image;
}

// The committed PNGs must be what the generator paints, so that a change to
// the drawing code cannot go out without its pictures. Bit for bit only on
// the machine that painted them: that is artgen --check.
void ArtworkTest::generatorMatchesCommittedFiles()
{
    QFETCH(QString, path);
    QFETCH(QImage, painted);
    const bool usesBadgeFont = path.contains(QStringLiteral("icon")) || path.endsWith(QStringLiteral("/5.png"));
    if (usesBadgeFont && !QFontDatabase().families().contains(QStringLiteral("WenQuanYi Micro Hei")))
        QSKIP("the badge's font (fonts-wqy-microhei) is not installed");
    const QImage committed(sourceFile(path));
    QVERIFY2(!committed.isNull(), qPrintable(path));
    QCOMPARE(committed.size(), painted.size());
    QCOMPARE(committed.hasAlphaChannel(), painted.hasAlphaChannel());
    const ImageDifference d = difference(committed, painted);
    QVERIFY2(d.withinTolerance(),
             qPrintable(path + QStringLiteral(": ") + d.describe()
                        + QStringLiteral("; if the drawing changed, run tools/artgen.sh and commit the pictures")));
}
#endif

void ArtworkTest::platformIconsHoldEverySize_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("Windows .ico") << sourceFile(QStringLiteral("resources/icons/luckywheel.ico"));
    QTest::newRow("macOS .icns") << sourceFile(QStringLiteral("resources/icons/luckywheel.icns"));
}

void ArtworkTest::platformIconsHoldEverySize()
{
    // Each size is the badge drawn at that size, as the hicolor icons are.
    QFETCH(QString, path);
    QImageReader reader(path);
    QVERIFY2(reader.canRead(), qPrintable(path));
    QList<int> sides;
    do {
        const QImage image = reader.read();
        QVERIFY(!image.isNull());
        QCOMPARE(image.width(), image.height());
        const QImage drawn(sourceFile(QStringLiteral("resources/icons/luckywheel-%1.png").arg(image.width())));
        QCOMPARE(image.convertToFormat(QImage::Format_ARGB32), drawn.convertToFormat(QImage::Format_ARGB32));
        sides.append(image.width());
    } while (reader.jumpToNextImage());
    std::sort(sides.begin(), sides.end());
    QCOMPARE(sides, (QList<int> { 32, 64, 128, 256 }));
}

QTEST_MAIN(ArtworkTest)
#include "tst_artwork.moc"
