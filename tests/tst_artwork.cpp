// Checks the built-in artwork for the properties the wheel renderer relies on:
// sizes, transparency, the sector colours and where the transparent parts lie.
#include <QColor>
#include <QFontDatabase>
#include <QImage>
#include <QPointF>
#include <QImageReader>
#include <QtTest>

#include <cmath>
#include <functional>

#ifdef WHEEL_HAVE_ARTWORK
#include "tools/artgen/artwork.h"
#endif

namespace {

// Scale factors of the renderer: side of the disc and of the badge over the wheel size.
constexpr double discFactor = 390.0 / 450.0;
constexpr double badgeFactor = 110.0 / 450.0;

constexpr double ringInnerFraction = 0.905;
constexpr double ringLampRadius = 495.5 / 520.0; // of the ring radius
constexpr double discOuterFraction = 0.975;
constexpr double discClearHole = 0.26; // diameter over the side, fully transparent
constexpr double discProbeRadius = 0.3; // of the side, where the sector colours are checked
constexpr double badgeOpaque = 0.98;   // diameter over the side, fully opaque
constexpr double degreesToRadians = M_PI / 180.0;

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

} // namespace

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
#ifdef WHEEL_HAVE_ARTWORK
    void generatorReproducesCommittedFiles_data();
    void generatorReproducesCommittedFiles();
#endif
};

void ArtworkTest::sizes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("alpha");
    QTest::newRow("background") << "://9.png" << QSize(412, 341) << false;
    QTest::newRow("ring of lights") << "://1.png" << QSize(1040, 1040) << true;
    QTest::newRow("sector disc") << "://6.png" << QSize(906, 901) << true;
    QTest::newRow("centre badge") << "://5.png" << QSize(251, 251) << true;
    QTest::newRow("pointer") << "://8.png" << QSize(41, 125) << true;
    QTest::newRow("application icon") << ":/appicon/icon.png" << QSize(32, 32) << true;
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
    const QColor cyan(0x00, 0xC8, 0xF0), pink(0xFF, 0x14, 0x93), green(0x2E, 0xC8, 0x4A),
        yellow(0xFF, 0xD2, 0x1E);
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
        if (d > discOuterFraction && alpha != 0)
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
    const double covered = badgeOpaque / 2 * badgeFactor / discFactor * disc.width() - 2.0;
    const double hx = disc.width() / 2.0;
    const double hy = disc.height() / 2.0;
    Violations inHole;
    Violations beside;
    forEachPixel(disc, [&](int x, int y, double d) {
        const int alpha = qAlpha(disc.pixel(x, y));
        if (d < discClearHole && alpha != 0)
            inHole.add(QStringLiteral("pixel %1,%2 has alpha %3").arg(x).arg(y).arg(alpha));
        const double pixels = std::hypot(x + 0.5 - hx, (y + 0.5 - hy) * hx / hy);
        if (d < 0.4 && alpha < 255 && pixels >= covered)
            beside.add(QStringLiteral("pixel %1,%2 with alpha %3").arg(x).arg(y).arg(alpha));
    });
    QVERIFY2(inHole.count == 0, qPrintable(inHole.first));
    QVERIFY2(beside.count == 0, qPrintable(beside.first));
    Violations seeThrough;
    forEachPixel(badge, [&](int x, int y, double d) {
        if (d < badgeOpaque && qAlpha(badge.pixel(x, y)) != 255)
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
        if ((pixels < ringInnerFraction * radius || pixels > radius - 1) && alpha != 0)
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

#ifdef WHEEL_HAVE_ARTWORK
void ArtworkTest::generatorReproducesCommittedFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QImage>("painted");
    for (const Artwork::Piece &piece : Artwork::allPieces())
        QTest::newRow(qPrintable(piece.path)) << piece.path << piece.image;
}

// The committed PNGs must be exactly what the generator paints, so that a
// change to the drawing code cannot go out without its pictures.
void ArtworkTest::generatorReproducesCommittedFiles()
{
    QFETCH(QString, path);
    QFETCH(QImage, painted);
    const bool usesBadgeFont = path.contains(QStringLiteral("icon")) || path.endsWith(QStringLiteral("/5.png"));
    if (usesBadgeFont && !QFontDatabase().families().contains(QStringLiteral("WenQuanYi Micro Hei")))
        QSKIP("the badge's font (fonts-wqy-microhei) is not installed");
    const QImage committed(sourceFile(path));
    QVERIFY2(!committed.isNull(), qPrintable(path));
    QCOMPARE(committed.hasAlphaChannel(), painted.hasAlphaChannel());
    QVERIFY2(committed.convertToFormat(QImage::Format_ARGB32) == painted.convertToFormat(QImage::Format_ARGB32),
             qPrintable(path + QStringLiteral(": run artgen and commit its output")));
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
