// SPDX-License-Identifier: GPL-3.0-or-later
#include "eventwait.h"
#include "fixturecolours.h"
#include "mainwindow/render/framecache.h"
#include "mainwindow/render/labelfont.h"
#include "mainwindow/render/wheelgeometry.h"
#include "mainwindow/render/wheelrenderer.h"
#include "mainwindow/render/wheelscene.h"
#include "mainwindow/wheelmotion.h"
#include "prizes/prizetable.h"
#include "referencerenderer.h"
#include "resources/builtinimages.h"
#include "testfiles.h"
#include "wheelrendererprobe.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using Counters = WheelRenderer::Counters;
using Path = WheelRendererProbe::Path;

// Who draws a frame: the literal reference or the program's renderer.
enum class Drawer { Reference, Program };

Q_DECLARE_METATYPE(Path)
Q_DECLARE_METATYPE(Drawer)

namespace {

enum class Hue { Cyan, Pink, Green, Yellow, Dark, Other };

// The sector disc's colours clockwise from the top.
const std::array<Hue, 8> sectorHues = { Hue::Cyan, Hue::Pink, Hue::Green, Hue::Yellow,
                                        Hue::Cyan, Hue::Pink, Hue::Green, Hue::Yellow };

Hue hueOf(QRgb c)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    if (r < 60 && g < 60 && b < 60)
        return Hue::Dark;
    if (r < 120 && g > 150 && b > 180)
        return Hue::Cyan;
    if (r > 180 && g < 120 && b > 80)
        return Hue::Pink;
    if (r < 150 && g > 150 && b < 150)
        return Hue::Green;
    if (r > 180 && g > 160 && b < 120)
        return Hue::Yellow;
    return Hue::Other;
}

bool near(QRgb a, QRgb b)
{
    return FixtureColours::distance(a, b) < 24;
}

Counters counters(int ringStep, int wheelStep)
{
    Counters c;
    c.ringStep = ringStep;
    c.wheelStep = wheelStep;
    return c;
}

// The counters of a spin under way, whose next step is worth drawing ahead.
Counters spinning(int ringStep, int wheelStep)
{
    Counters c = counters(ringStep, wheelStep);
    c.spinning = true;
    return c;
}

WheelGeometry geometryOf(QSize window, const PrizeTable &table)
{
    return WheelGeometry::compute(window.width(), window.height(), table.fontSize);
}

// A target of the window's size, in the format of the window's backing store
// unless told otherwise, filled with a colour the wheel never shows.
QImage target(QSize window, QImage::Format format = QImage::Format_RGB32, qreal pixelRatio = 1)
{
    QImage image(window * pixelRatio, format);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::magenta);
    return image;
}

QImage reference(QSize window, const Counters &c, const PrizeTable &table, const QFont &font, QImage frame)
{
    QPainter painter(&frame);
    ReferenceRenderer().paint(painter, window, c, table, font);
    return frame;
}

// The frame cache for g's window in a window's backing store at pixelRatio,
// built on the calling thread, with helpers if given.
FrameCache builtFor(const WheelGeometry &g, qreal pixelRatio, QThreadPool *helpers = nullptr)
{
    FrameCache::Target t;
    t.format = QImage::Format_RGB32;
    t.ratio = pixelRatio;
    const std::atomic<bool> kept { false };
    return FrameCache::build(g, t, WheelMotion::ringDegreesPerStep, std::nullopt, WheelScene(), kept, helpers);
}

// The first device pixel that differs between two frames of a window
// outside the window pixels said to have changed; empty when there is none.
QString changeOutside(const QImage &was, const QImage &now, const QRegion &said, QSize window)
{
    const qreal pixelRatio = now.devicePixelRatio();
    std::vector<bool> in(std::size_t(window.width()) * window.height(), false);
    for (const QRect &r : said) {
        const QRect inside = r & QRect(QPoint(0, 0), window);
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                in[std::size_t(y) * window.width() + x] = true;
    }
    for (int y = 0; y < now.height(); ++y) {
        const auto *nowRow = reinterpret_cast<const QRgb *>(now.constScanLine(y));
        const auto *wasRow = reinterpret_cast<const QRgb *>(was.constScanLine(y));
        const int wy = int(y / pixelRatio);
        for (int x = 0; x < now.width(); ++x)
            if (nowRow[x] != wasRow[x] && !in[std::size_t(wy) * window.width() + int(x / pixelRatio)])
                return QString("pixel %1, %2 changed").arg(x).arg(y);
    }
    return QString();
}

QImage reference(QSize window, const Counters &c, const PrizeTable &table)
{
    return reference(window, c, table, LabelFont::forTable(table), target(window));
}

// A frame by the program's renderer, and how it was drawn.
QImage render(WheelRenderer &renderer, QSize window, const Counters &c, const PrizeTable &table, const QFont &font,
              Path *path, QImage frame)
{
    QPainter painter(&frame);
    const Path drawn = WheelRendererProbe(renderer).paintDecoded(painter, window, c, table, font);
    if (path)
        *path = drawn;
    return frame;
}

QImage render(WheelRenderer &renderer, QSize window, const Counters &c, const PrizeTable &table,
              Path *path = nullptr)
{
    return render(renderer, window, c, table, LabelFont::forTable(table), path, target(window));
}

QImage renderOnce(Drawer drawer, QSize window, const Counters &c, const PrizeTable &table)
{
    if (drawer == Drawer::Reference)
        return reference(window, c, table);
    WheelRenderer renderer;
    return render(renderer, window, c, table);
}

int differingPixels(const QImage &a, const QImage &b)
{
    int n = 0;
    const bool rows = a.format() == b.format() && a.depth() == 32 && a.size() == b.size();
    for (int y = 0; y < a.height(); ++y) {
        if (rows) { // the common case, read a row at a time: the sanitizer builds run these too
            const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
            const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
            for (int x = 0; x < a.width(); ++x)
                n += pa[x] != pb[x];
            continue;
        }
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    }
    return n;
}

QPoint polar(QPoint centre, double degreesFromTop, double radius)
{
    const double a = degreesFromTop * M_PI / 180;
    return centre + QPoint(int(std::lround(radius * std::sin(a))), int(std::lround(-radius * std::cos(a))));
}

// A well-formed PNG header announcing width × height, with no pixel data.
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    const QByteArray ihdr =
        TestFiles::bigEndian32(width) + TestFiles::bigEndian32(height) + QByteArray("\x08\x06\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + TestFiles::pngChunk("IHDR", ihdr) + TestFiles::pngChunk("IEND", QByteArray());
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage noise(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    return image;
}

// A small real JPEG whose frame header claims a huge size.
QByteArray jpegClaiming(quint16 width, quint16 height)
{
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(Qt::green);
    QByteArray bytes = encoded(small, "JPEG");
    const int sof = bytes.indexOf(QByteArray("\xff\xc0", 2));
    if (sof >= 0) {
        bytes[sof + 5] = char(height >> 8);
        bytes[sof + 6] = char(height & 0xff);
        bytes[sof + 7] = char(width >> 8);
        bytes[sof + 8] = char(width & 0xff);
    }
    return bytes;
}

} // namespace

class TestWheelRenderer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void frameProbes_data();
    void frameProbes();
    void backgroundStretchesOverWideWindow();

    void matchesReference_data();
    void matchesReference();
    void everyBandIsTheRingDrawnWhole_data();
    void everyBandIsTheRingDrawnWhole();
    void otherTargets_data();
    void otherTargets();
    void fastFollowsEveryChange_data();
    void fastFollowsEveryChange();
    void discDrawnAheadIsExact_data();
    void discDrawnAheadIsExact();
    void everyDiscDrawnAheadIsTheDiscDrawnWhole_data();
    void everyDiscDrawnAheadIsTheDiscDrawnWhole();
    void staysCloseForUnreducedAngles();
    void workersRunAtTheirPriorities();
    void aNewSizeShowsAStandInUntilBuilt_data();
    void aNewSizeShowsAStandInUntilBuilt();
    void aDragBuildsOnlyTheLastSize();
    void theFirstFrameTakesTheBuildStartedAhead_data();
    void theFirstFrameTakesTheBuildStartedAhead();
    void aNewPixelRatioShowsAStandInUntilBuilt();

    void ringAngleAtExtremeSteps_data();
    void ringAngleAtExtremeSteps();

    void picturesDecodeWithoutHoldingUpAFrame_data();
    void picturesDecodeWithoutHoldingUpAFrame();
    void replacedPictureShowsOnceDecodedWithoutFlicker();
    void pictureReplacedDuringItsFirstDecodeShowsTheNewOne();
    void supersededDecodesAreDropped();
    void hostilePicturesDrawNothing_data();
    void hostilePicturesDrawNothing();
    void largePicturesAreReducedOnce_data();
    void largePicturesAreReducedOnce();
    void phonePhotosShowAtTheirSectors();

    void gonePrizesAreMarked_data();
    void gonePrizesAreMarked();

    void fontSizeZeroHidesNames_data();
    void fontSizeZeroHidesNames();
    void hugeNameIsDrawnFromItsStart_data();
    void hugeNameIsDrawnFromItsStart();

private:
    QString picturePath(int k) const { return m_dir.filePath(QString("prize%1.png").arg(k)); }
    QPoint pictureCentre(QSize window) const;
    void checkStandIn(const QImage &frame, QSize window, int wheelStep) const;

    QTemporaryDir m_dir;
    PrizeTable m_table;
};

void TestWheelRenderer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        QImage picture(100, 100, QImage::Format_RGB32);
        picture.fill(FixtureColours::pictures[k]);
        QVERIFY(picture.save(picturePath(k)));
        m_table.prizes[k].name = QString::fromUtf8("奖品 %1").arg(k + 1);
        m_table.prizes[k].picture = picturePath(k);
    }
}

QPoint TestWheelRenderer::pictureCentre(QSize window) const
{
    const WheelGeometry g = geometryOf(window, m_table);
    return g.centre + g.picture.center();
}

void TestWheelRenderer::frameProbes_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("wheelStep");

    QTest::newRow("500 x 500 before any spin") << QSize(500, 500) << 0;
    QTest::newRow("500 x 500 after one step") << QSize(500, 500) << -1;
    QTest::newRow("500 x 500 after three steps") << QSize(500, 500) << -3;
    QTest::newRow("800 x 500 after a spin of 83 steps") << QSize(800, 500) << -83;
}

// The program's renderer, probed where the geometry puts things.
void TestWheelRenderer::frameProbes()
{
    QFETCH(QSize, window);
    QFETCH(int, wheelStep);
    const QImage frame = renderOnce(Drawer::Program, window, counters(5, wheelStep), m_table);
    const WheelGeometry g = geometryOf(window, m_table);
    const double badgeRadius = g.badge.width() / 2.0;
    // Between the badge and the pictures' inner edge the disc shows its plain colour.
    const double sectorRadius = (badgeRadius - (g.picture.top() + g.picture.height())) / 2;

    // Sector j sits at 45 × (j + wheelStep) degrees; probe each position a
    // little off its middle line, clear of the pointer and the pictures.
    for (int position = 0; position < 8; ++position) {
        const int sector = ((position - wheelStep) % 8 + 8) % 8;
        const QPoint p = polar(g.centre, 45.0 * position + 12, sectorRadius);
        QVERIFY2(hueOf(frame.pixel(p)) == sectorHues[sector],
                 qPrintable(QString("position %1 expects sector %2").arg(position).arg(sector)));
    }
    // Prize k is drawn at the wheel angle plus 45 × k: the one at the top is under the pointer.
    const int top = ((-wheelStep) % 8 + 8) % 8;
    QVERIFY(near(frame.pixel(pictureCentre(window)), FixtureColours::pictures[top]));
    const int right = (top + 2) % 8;
    QVERIFY(near(frame.pixel(polar(g.centre, 90, g.centre.y() - pictureCentre(window).y())),
                 FixtureColours::pictures[right]));

    const QPoint badgeDisc = g.centre + QPoint(-int(0.57 * badgeRadius), 0);
    const QPoint badgeRim = g.centre + QPoint(0, int(0.85 * badgeRadius));
    // The pointer's lower part, where it stands over the badge.
    const QPoint pointer = g.centre + QPoint(0, g.pointer.top() + g.pointer.height() * 3 / 4);
    QCOMPARE(hueOf(frame.pixel(badgeDisc)), Hue::Dark);
    QCOMPARE(hueOf(frame.pixel(badgeRim)), Hue::Pink);
    QCOMPARE(hueOf(frame.pixel(pointer)), Hue::Dark);
}

void TestWheelRenderer::backgroundStretchesOverWideWindow()
{
    const QSize window(800, 500);
    const QImage frame = renderOnce(Drawer::Program, window, counters(0, 0), m_table);
    const QImage background = BuiltinImages::decoded(BuiltinImages::Background)
                                  .scaled(window, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const WheelGeometry g = geometryOf(window, m_table);
    const QRect ring = g.ring.translated(g.centre);
    // Outside the ring of lights only the background shows: the corners,
    // the middle of the margins beside the ring and the strip above it.
    const int right = window.width() - 1;
    const int bottom = window.height() - 1;
    for (const QPoint p : { QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom),
                            QPoint(ring.left() / 2, g.centre.y()), QPoint((ring.right() + right) / 2, g.centre.y()),
                            QPoint(g.centre.x(), ring.top() / 2) })
        QCOMPARE(frame.pixel(p), background.pixel(p));
    QVERIFY(differingPixels(frame, background) > 0);
}

void TestWheelRenderer::matchesReference_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<qreal>("pixelRatio");
    QTest::addColumn<int>("ringStep");
    QTest::addColumn<int>("wheelStep");
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<Path>("path");

    // Ring products below a turn, where the reference's unreduced angle is the same.
    QTest::newRow("500 x 500 at rest") << QSize(500, 500) << 1.0 << 0 << 0 << 16 << Path::FrameCache;
    QTest::newRow("500 x 500 turned") << QSize(500, 500) << 1.0 << 7 << -3 << 16 << Path::FrameCache;
    QTest::newRow("500 x 500 turned further") << QSize(500, 500) << 1.0 << 17 << -6 << 16 << Path::FrameCache;
    QTest::newRow("800 x 500 large font") << QSize(800, 500) << 1.0 << 35 << -9 << 40 << Path::FrameCache;
    QTest::newRow("450 x 450 after a spin") << QSize(450, 450) << 1.0 << 13 << -80 << 16 << Path::FrameCache;
    QTest::newRow("333 x 617") << QSize(333, 617) << 1.0 << 22 << -5 << 9 << Path::FrameCache;
    QTest::newRow("1000 x 700") << QSize(1000, 700) << 1.0 << 29 << -2 << 16 << Path::FrameCache;
    QTest::newRow("451 x 800 larger font") << QSize(451, 800) << 1.0 << 4 << -85 << 60 << Path::FrameCache;
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << 1.0 << 11 << -7 << 16 << Path::FrameCache;
    QTest::newRow("3840 x 2160") << QSize(3840, 2160) << 1.0 << 26 << -13 << 16 << Path::FrameCache;
    // Scaled screens: the frame is kept at the target's device pixels.
    QTest::newRow("500 x 500 at 1.5") << QSize(500, 500) << 1.5 << 7 << -3 << 16 << Path::FrameCache;
    QTest::newRow("500 x 500 at 2") << QSize(500, 500) << 2.0 << 17 << -6 << 16 << Path::FrameCache;
    QTest::newRow("333 x 617 at 1.5, half device pixels") << QSize(333, 617) << 1.5 << 22 << -5 << 9 << Path::FrameCache;
    QTest::newRow("451 x 800 at 2") << QSize(451, 800) << 2.0 << 4 << -85 << 60 << Path::FrameCache;
    QTest::newRow("1920 x 1080 at 1.5") << QSize(1920, 1080) << 1.5 << 35 << -1 << 16 << Path::FrameCache;
    QTest::newRow("500 x 500 at 1.25") << QSize(500, 500) << 1.25 << 3 << -2 << 16 << Path::FrameCache;
    QTest::newRow("band reaching past the centre") << QSize(500, 500) << 1.0 << 9 << -1 << 250 << Path::Layers;
    QTest::newRow("band reaching past the centre at 2") << QSize(500, 500) << 2.0 << 9 << -1 << 250
                                                        << Path::Layers;
    QTest::newRow("negative fontSize") << QSize(500, 500) << 1.0 << 9 << -1 << -5 << Path::Layers;
    QTest::newRow("too small for the band") << QSize(150, 150) << 1.0 << 2 << -1 << 16 << Path::Layers;
    QTest::newRow("too small for the band at 2") << QSize(150, 150) << 2.0 << 2 << -1 << 16 << Path::Layers;
    QTest::newRow("small 120 x 90") << QSize(120, 90) << 1.0 << 3 << -1 << 16 << Path::Layers;
    QTest::newRow("tiny 21 x 21") << QSize(21, 21) << 1.0 << 1 << -2 << 16 << Path::Layers;
}

// The program draws exactly the reference's pixels, whichever way it takes.
void TestWheelRenderer::matchesReference()
{
    QFETCH(QSize, window);
    QFETCH(qreal, pixelRatio);
    QFETCH(int, ringStep);
    QFETCH(int, wheelStep);
    QFETCH(int, fontSize);
    QFETCH(Path, path);
    PrizeTable table = m_table;
    table.fontSize = fontSize;
    const QFont font = LabelFont::forTable(table);
    const Counters c = counters(ringStep, wheelStep);

    WheelRenderer renderer;
    Path drawn;
    const QImage frame = render(renderer, window, c, table, font, &drawn, target(window, QImage::Format_RGB32, pixelRatio));
    QCOMPARE(drawn, path);
    QCOMPARE(differingPixels(frame, reference(window, c, table, font, target(window, QImage::Format_RGB32, pixelRatio))),
             0);
}

void TestWheelRenderer::everyBandIsTheRingDrawnWhole_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<qreal>("pixelRatio");

    // Up to a megapixel a helper stores half the bands into a frame of its own.
    QTest::newRow("1000 x 700") << QSize(1000, 700) << 1.0;
    QTest::newRow("333 x 617 at 1.5") << QSize(333, 617) << 1.5;
    QTest::newRow("500 x 500 at 1.25") << QSize(500, 500) << 1.25;
    QTest::newRow("680 x 680 at 1.5") << QSize(680, 680) << 1.5;
    QTest::newRow("1366 x 768 at 1.25") << QSize(1366, 768) << 1.25;
    QTest::newRow("1920 x 1080 at 1.5") << QSize(1920, 1080) << 1.5;
    QTest::newRow("1280 x 800 at 2") << QSize(1280, 800) << 2.0;
}

// At every angle a step reaches, the band stored gives exactly the pixels of
// the ring drawn over the background into the whole frame, whichever thread
// stored it. Qt samples a turned image's rows from where they start, so a
// draw that starts them elsewhere (strips of rows, a frame cut above or to
// the left of the band) differs here and there.
void TestWheelRenderer::everyBandIsTheRingDrawnWhole()
{
    QFETCH(QSize, window);
    QFETCH(qreal, pixelRatio);
    const WheelGeometry g = geometryOf(window, m_table);
    const QImage blank = target(window, QImage::Format_RGB32, pixelRatio);
    QThreadPool helpers; // free, as the window's second drawing thread is while a build runs
    helpers.setMaxThreadCount(1);
    FrameCache cache = builtFor(g, pixelRatio, &helpers);
    QVERIFY(cache.serves(g));

    const QImage background = BuiltinImages::scaled(BuiltinImages::Background, g.window);
    const QImage ring = BuiltinImages::scaled(BuiltinImages::Ring, g.ring.size());
    for (int angle = 0; angle < 360; angle += WheelMotion::ringDegreesPerStep) {
        QVERIFY(cache.showRing(angle));
        QImage banded = blank;
        {
            QPainter p(&banded);
            cache.blit(p);
        }
        QImage whole = blank;
        {
            QPainter p(&whole);
            WheelScene::drawBackground(p, g, background);
            WheelScene::drawRing(p, g, ring, angle);
        }
        QVERIFY2(differingPixels(banded, whole) == 0, qPrintable(QStringLiteral("at %1 degrees").arg(angle)));
    }
}

void TestWheelRenderer::otherTargets_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<qreal>("pixelRatio");
    QTest::addColumn<Path>("path");

    QTest::newRow("premultiplied ARGB") << int(QImage::Format_ARGB32_Premultiplied) << 1.0 << Path::FrameCache;
    QTest::newRow("24-bit RGB falls back") << int(QImage::Format_RGB888) << 1.0 << Path::Layers;
    QTest::newRow("24-bit RGB at 2 falls back") << int(QImage::Format_RGB888) << 2.0 << Path::Layers;
    QTest::newRow("premultiplied ARGB at 1.5") << int(QImage::Format_ARGB32_Premultiplied) << 1.5 << Path::FrameCache;
}

// Targets a frame blit cannot serve exactly are drawn the cached way; the
// others are served at their own scale.
void TestWheelRenderer::otherTargets()
{
    QFETCH(int, format);
    QFETCH(qreal, pixelRatio);
    QFETCH(Path, path);
    const QSize window(500, 500);
    const QImage blank = target(window, QImage::Format(format), pixelRatio);

    const QFont font = LabelFont::forTable(m_table);
    WheelRenderer renderer;
    Path drawn;
    const QImage frame = render(renderer, window, counters(4, -1), m_table, font, &drawn, blank);
    QCOMPARE(drawn, path);
    QCOMPARE(differingPixels(frame, reference(window, counters(4, -1), m_table, font, blank)), 0);
}

// One renderer kept across frames, as in the window: every change of a
// counter, name, picture path, fontSize or window size shows in the next
// frame, and every pixel that changed lies where the renderer says the frame
// changed, within the area the window repaints for the step alone.
void TestWheelRenderer::fastFollowsEveryChange_data()
{
    QTest::addColumn<qreal>("pixelRatio");
    QTest::newRow("scale 1") << 1.0;
    QTest::newRow("scale 1.5") << 1.5;
    QTest::newRow("scale 2") << 2.0;
}

void TestWheelRenderer::fastFollowsEveryChange()
{
    QFETCH(qreal, pixelRatio);
    WheelRenderer renderer;
    WheelRendererProbe probe(renderer);
    PrizeTable table = m_table;
    QFont font = LabelFont::forTable(table);
    QSize window(500, 500);
    QImage before;
    // The wheel steps at even frames; each other change comes at an odd one,
    // so that it alone has to show.
    for (int frame = 0; frame < 24; ++frame) {
        const QString at = QString("frame %1").arg(frame);
        bool onlySteps = true;
        if (frame == 7)
            table.prizes[2].name = QStringLiteral("new name");
        if (frame == 9)
            table.prizes[4].picture = picturePath(6);
        if (frame == 11)
            font.setBold(true);
        if (frame == 13) {
            table.fontSize = 22;
            font.setPointSize(table.fontSize);
        }
        if (frame == 15)
            window = QSize(640, 480);
        if (frame == 7 || frame == 9 || frame == 11 || frame == 13 || frame == 15)
            onlySteps = false;
        // Ring products below a turn, where the reference's unreduced angle is the same.
        const Counters c = counters(frame * 3 % 36, -(frame / 2));
        const QRegion ringArea = renderer.areaOf(WheelRenderer::Step::Ring, window);
        const QRegion wheelArea = renderer.areaOf(WheelRenderer::Step::Wheel, window);

        // Painted as render() does, noting what each paint says it changed.
        QImage programFrame = target(window, QImage::Format_RGB32, pixelRatio);
        QRegion changed;
        Path drawn;
        {
            QPainter painter(&programFrame);
            probe.paint(painter, window, c, table, font);
            changed += probe.lastChange();
            probe.waitForWork();
            drawn = probe.paint(painter, window, c, table, font);
            changed += probe.lastChange();
        }
        QCOMPARE(drawn, Path::FrameCache);
        QVERIFY2(differingPixels(programFrame,
                                 reference(window, c, table, font, target(window, QImage::Format_RGB32, pixelRatio)))
                     == 0,
                 qPrintable(at));

        if (frame > 0 && onlySteps) {
            QVERIFY2(!changed.isEmpty(), qPrintable(at));
            const QRegion stepArea = frame % 2 ? ringArea : wheelArea;
            QVERIFY2((changed - stepArea).isEmpty(), qPrintable(at));
            QVERIFY2((ringArea - wheelArea).isEmpty(), qPrintable(at));
        }
        if (before.size() == programFrame.size()) {
            const QString unsaid = changeOutside(before, programFrame, changed, window);
            QVERIFY2(unsaid.isEmpty(), qPrintable(at + ": " + unsaid));
        }
        before = programFrame;
    }
}

void TestWheelRenderer::discDrawnAheadIsExact_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<qreal>("pixelRatio");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("steps");

    QTest::newRow("500 x 500, every wheel angle") << QSize(500, 500) << 1.0 << int(QImage::Format_RGB32) << 9;
    QTest::newRow("333 x 617 at 1.5, half device pixels")
        << QSize(333, 617) << 1.5 << int(QImage::Format_RGB32) << 4;
    QTest::newRow("451 x 800 at 2") << QSize(451, 800) << 2.0 << int(QImage::Format_RGB32) << 4;
    QTest::newRow("premultiplied at 1.25") << QSize(500, 500) << 1.25 << int(QImage::Format_ARGB32_Premultiplied) << 3;
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << 1.0 << int(QImage::Format_RGB32) << 3;
    QTest::newRow("3840 x 2160") << QSize(3840, 2160) << 1.0 << int(QImage::Format_RGB32) << 2;
}

// During a spin the disc at the next wheel angle is drawn off the window's
// thread, a strip of rows at a time. What it draws is exactly the background
// and the disc drawn into the frame, each wheel step takes it up, and the
// frames stay the reference's; a step the spin did not predict, or a new
// window size, is drawn as before.
void TestWheelRenderer::discDrawnAheadIsExact()
{
    QFETCH(QSize, window);
    QFETCH(qreal, pixelRatio);
    QFETCH(int, format);
    QFETCH(int, steps);
    const QImage::Format f = QImage::Format(format);
    const QFont font = LabelFont::forTable(m_table);
    const WheelGeometry g = geometryOf(window, m_table);
    const auto discAngle = [](int wheelStep) { return WheelRenderer::anglesAt(counters(0, -wheelStep)).disc; };

    WheelRenderer renderer;
    WheelRendererProbe probe(renderer);
    QImage frame = target(window, f, pixelRatio);
    const auto paint = [&](const Counters &c) {
        QPainter painter(&frame);
        probe.paint(painter, window, c, m_table, font);
    };
    {
        QPainter painter(&frame);
        probe.paintDecoded(painter, window, counters(0, 0), m_table, font);
    }
    // Nothing is drawn ahead while the wheel is at rest.
    for (int ring = 1; ring < 36; ++ring)
        paint(counters(ring, 0));
    QVERIFY(!probe.discDrawnAhead(discAngle(1)));

    for (int step = 1; step <= steps; ++step) {
        const QString at = QString("step %1").arg(step);
        const Counters c = spinning(step % 36, -step);
        // Drawn by the time the step comes, as the spin's 30 ms allow.
        QCOMPARE(probe.waitForDiscAhead(discAngle(step)), step > 1);
        paint(c);
        QVERIFY2(!probe.discDrawnAhead(discAngle(step)), qPrintable(at));
        QVERIFY2(probe.discDrawnAhead(discAngle(step + 1)), qPrintable(at));
        QVERIFY2(differingPixels(frame, reference(window, c, m_table, font, target(window, f, pixelRatio))) == 0,
                 qPrintable(at));
    }

    // What the next step would take: where it writes, the background and
    // the disc as drawn into the frame itself.
    const int next = steps + 1;
    QImage expected = target(window, f, pixelRatio);
    {
        QPainter painter(&expected);
        WheelScene::drawBackground(painter, g, BuiltinImages::scaled(BuiltinImages::Background, g.window));
        WheelScene::drawDisc(painter, g, BuiltinImages::scaled(BuiltinImages::Disc, g.disc.size()), discAngle(next));
    }
    const QImage blank = target(window, f, pixelRatio);
    QImage written = blank;
    QVERIFY(probe.takeDiscDrawnAhead(discAngle(next), written));
    int inside = 0;
    int wrong = 0;
    for (int y = 0; y < written.height(); ++y) {
        const auto *w = reinterpret_cast<const QRgb *>(written.constScanLine(y));
        const auto *e = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(blank.constScanLine(y));
        for (int x = 0; x < written.width(); ++x)
            if (w[x] != b[x]) {
                ++inside;
                wrong += w[x] != e[x];
            }
    }
    QCOMPARE(wrong, 0);
    const double discRadius = g.disc.width() / 2.0 * pixelRatio;
    QVERIFY(inside > 0.9 * M_PI * discRadius * discRadius);
    QVERIFY(!probe.discDrawnAhead(discAngle(next)));

    // The step after takes up what was drawn for it: marked, it shows.
    paint(spinning(0, -next));
    constexpr QRgb mark = 0xff010203u;
    QVERIFY(probe.markDiscDrawnAhead(discAngle(next + 1), g.disc.size(), mark));
    paint(spinning(0, -(next + 1)));
    int marked = 0;
    for (int y = 0; y < frame.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
        marked += int(std::count(row, row + frame.width(), mark));
    }
    QVERIFY2(marked > 0.5 * M_PI * discRadius * discRadius, qPrintable(QString::number(marked)));

    // A jump the spin did not predict, once the disc started for the
    // predicted step is drawn.
    probe.waitForWork();
    const Counters jump = spinning(5, -(steps + 3));
    paint(jump);
    QVERIFY(differingPixels(frame, reference(window, jump, m_table, font, target(window, f, pixelRatio))) == 0);
    QVERIFY(probe.discDrawnAhead(discAngle(steps + 4)));

    // The spin ends: the wheel at rest has no next step to draw.
    paint(counters(6, -(steps + 3)));
    QVERIFY(!probe.discDrawnAhead(discAngle(steps + 4)));
    probe.waitForWork(); // the job dropped stops
    paint(counters(7, -(steps + 3)));
    QVERIFY(!probe.discDrawnAhead(discAngle(steps + 4)));
    paint(spinning(8, -(steps + 3)));
    QVERIFY(probe.discDrawnAhead(discAngle(steps + 4)));

    // A new size forgets what was drawn for the last one.
    const QSize wider = window + QSize(40, 0);
    frame = target(wider, f, pixelRatio);
    const Counters after = spinning(6, -(steps + 4));
    {
        QPainter painter(&frame);
        probe.paintDecoded(painter, wider, after, m_table, font);
    }
    QVERIFY(!probe.discDrawnAhead(discAngle(steps + 4)));
    QVERIFY(differingPixels(frame, reference(wider, after, m_table, font, target(wider, f, pixelRatio))) == 0);
}

void TestWheelRenderer::everyDiscDrawnAheadIsTheDiscDrawnWhole_data()
{
    everyBandIsTheRingDrawnWhole_data();
}

// The disc drawn ahead strip by strip gives exactly the pixels of the disc
// drawn over the background into the whole frame, at every angle a wheel
// step reaches, one turn and more either way: the strips start the turned
// disc's rows where the whole frame does. (The ring's rows, drawn into
// strips, differ in single pixels at some of these sizes.)
void TestWheelRenderer::everyDiscDrawnAheadIsTheDiscDrawnWhole()
{
    QFETCH(QSize, window);
    QFETCH(qreal, pixelRatio);
    const WheelGeometry g = geometryOf(window, m_table);
    const FrameCache cache = builtFor(g, pixelRatio);
    QVERIFY(cache.serves(g));
    const std::shared_ptr<const DiscAhead::Layout> layout = cache.discLayout();
    QVERIFY(layout);

    const QImage background = BuiltinImages::scaled(BuiltinImages::Background, g.window);
    const QImage disc = BuiltinImages::scaled(BuiltinImages::Disc, g.disc.size());
    const int degrees = WheelMotion::wheelDegreesPerStep;
    for (int step = -10; step <= 10; ++step) {
        const qreal angle = qreal(step * degrees);
        QImage whole = target(window, QImage::Format_RGB32, pixelRatio);
        {
            QPainter p(&whole);
            WheelScene::drawBackground(p, g, background);
            WheelScene::drawDisc(p, g, disc, angle);
        }
        const std::atomic<bool> kept { false };
        const auto inside = DiscAhead::draw(*layout, cache.disc(), angle, std::make_shared<std::vector<QRgb>>(), kept);
        QVERIFY(inside);
        // Written over the whole frame's own pixels, it changes none: paste()
        // takes only a copy of every pixel inside the band's hole.
        const QImage expected = whole.copy();
        QVERIFY(layout->inside.paste(*inside, whole));
        QVERIFY2(differingPixels(whole, expected) == 0, qPrintable(QStringLiteral("at %1 degrees").arg(angle)));
    }
}

void TestWheelRenderer::aNewSizeShowsAStandInUntilBuilt_data()
{
    QTest::addColumn<QSize>("to");
    QTest::addColumn<qreal>("pixelRatio");

    QTest::newRow("to 3840 x 2160") << QSize(3840, 2160) << 1.0;
    QTest::newRow("to 1920 x 1080 at 2") << QSize(1920, 1080) << 2.0;
    QTest::newRow("to 1920 x 1080") << QSize(1920, 1080) << 1.0;
    QTest::newRow("to 800 x 600 at 1.5") << QSize(800, 600) << 1.5;
    QTest::newRow("to 400 x 300, smaller") << QSize(400, 300) << 1.0;
}

// The frame cache for a new window size is built off the window's thread.
// Until it is, the window shows the last frame's wheel scaled to the new
// wheel's size, round and centred, over the stretched background, with the
// ring turning. Once it is built, every frame is exact again.
void TestWheelRenderer::aNewSizeShowsAStandInUntilBuilt()
{
    QFETCH(QSize, to);
    QFETCH(qreal, pixelRatio);
    const QFont font = LabelFont::forTable(m_table);
    const QSize from(500, 500);
    WheelRenderer renderer;
    WheelRendererProbe probe(renderer);
    QImage before = target(from, QImage::Format_RGB32, pixelRatio);
    {
        QPainter painter(&before);
        QCOMPARE(probe.paintDecoded(painter, from, counters(0, -2), m_table, font), Path::FrameCache);
    }

    // No event comes in between: the build cannot have been taken in.
    QImage last;
    for (int ring = 1; ring <= 3; ++ring) {
        QImage frame = target(to, QImage::Format_RGB32, pixelRatio);
        {
            QPainter painter(&frame);
            QCOMPARE(probe.paint(painter, to, counters(ring, -2), m_table, font), Path::StandIn);
        }
        checkStandIn(frame, to, -2);
        if (QTest::currentTestFailed())
            return;
        if (!last.isNull()) {
            // Only the ring turns, and a ring step says where.
            QVERIFY2(differingPixels(frame, last) > 0, "the ring does not turn");
            const QString unsaid = changeOutside(last, frame, renderer.areaOf(WheelRenderer::Step::Ring, to), to);
            QVERIFY2(unsaid.isEmpty(), qPrintable(unsaid));
        }
        last = frame;
    }
    probe.waitForWork();
    const Counters c = counters(4, -2);
    QImage frame = target(to, QImage::Format_RGB32, pixelRatio);
    {
        QPainter painter(&frame);
        QCOMPARE(probe.paint(painter, to, c, m_table, font), Path::FrameCache);
    }
    QCOMPARE(differingPixels(frame, reference(to, c, m_table, font, target(to, QImage::Format_RGB32, pixelRatio))), 0);
}

// What a stand-in must show: the wheel round and centred in the new window,
// the sectors and the pictures where the wheel's angle puts them, and the
// background, stretched as the wheel's own is, out to the window's corners.
void TestWheelRenderer::checkStandIn(const QImage &frame, QSize window, int wheelStep) const
{
    const WheelGeometry g = geometryOf(window, m_table);
    const qreal ratio = frame.devicePixelRatio();
    const auto at = [&](QPoint p) { return frame.pixel(QPointF(p * ratio).toPoint()); };
    const double sectorRadius = (g.badge.width() / 2.0 - (g.picture.top() + g.picture.height())) / 2;
    for (int position = 0; position < 8; ++position) {
        const int sector = ((position - wheelStep) % 8 + 8) % 8;
        QVERIFY2(hueOf(at(polar(g.centre, 45.0 * position + 12, sectorRadius))) == sectorHues[sector],
                 qPrintable(QString("position %1 expects sector %2").arg(position).arg(sector)));
    }
    const int top = ((-wheelStep) % 8 + 8) % 8;
    QVERIFY(near(at(pictureCentre(window)), FixtureColours::pictures[top]));
    const QImage background = BuiltinImages::decoded(BuiltinImages::Background);
    const QPoint corners[] = { { 0, 0 }, { window.width() - 1, 0 }, { 0, window.height() - 1 },
                               { window.width() - 1, window.height() - 1 } };
    const QPoint sourceCorners[] = { { 0, 0 }, { background.width() - 1, 0 }, { 0, background.height() - 1 },
                                     { background.width() - 1, background.height() - 1 } };
    for (int i = 0; i < 4; ++i)
        QVERIFY(near(at(corners[i]), background.pixel(sourceCorners[i])));
    // The wheel's square takes no corner of the old window's background
    // with it: there the new background shows, as in the exact frame.
    const QRect wheel = g.ring.translated(g.centre);
    const QImage exact = reference(window, counters(0, wheelStep), m_table, LabelFont::forTable(m_table),
                                   target(window, QImage::Format_RGB32, ratio));
    for (const QPoint corner : { wheel.topLeft() + QPoint(3, 3), wheel.bottomRight() - QPoint(3, 3) })
        QVERIFY2(near(at(corner), exact.pixel(QPointF(corner * ratio).toPoint())),
                 qPrintable(QString("at %1, %2").arg(corner.x()).arg(corner.y())));
}

// A window dragged to a new size asks for a frame cache at every size it
// passes; only the one it stops at is built and taken in.
void TestWheelRenderer::aDragBuildsOnlyTheLastSize()
{
    const QFont font = LabelFont::forTable(m_table);
    WheelRenderer renderer;
    WheelRendererProbe probe(renderer);
    QSignalSpy built(&renderer, &WheelRenderer::frameCacheReady);
    QSize window;
    for (int width = 600; width <= 1200; width += 30) {
        window = QSize(width, width * 3 / 4);
        QImage frame = target(window);
        QPainter painter(&frame);
        probe.paint(painter, window, counters(width / 30, 0), m_table, font);
    }
    probe.waitForWork();
    QCOMPARE(built.count(), 1);
    QImage frame = target(window);
    {
        QPainter painter(&frame);
        QCOMPARE(probe.paint(painter, window, counters(3, 0), m_table, font), Path::FrameCache);
    }
    QCOMPARE(differingPixels(frame, reference(window, counters(3, 0), m_table)), 0);
}

// A window that keeps its size but goes to a screen with another pixel
// ratio (dragged onto a second monitor) has frames of another target: the
// stand-in shows until the cache for the new ratio is built, then every
// frame is exact at it again.
void TestWheelRenderer::aNewPixelRatioShowsAStandInUntilBuilt()
{
    const QFont font = LabelFont::forTable(m_table);
    const QSize window(500, 500);
    WheelRenderer renderer;
    WheelRendererProbe probe(renderer);
    {
        QImage first = target(window);
        QPainter painter(&first);
        QCOMPARE(probe.paintDecoded(painter, window, counters(0, -3), m_table, font), Path::FrameCache);
    }
    int ring = 0;
    for (const qreal ratio : { 1.5, 2.0 }) {
        const QString at = QString("at %1").arg(ratio);
        QImage frame = target(window, QImage::Format_RGB32, ratio);
        {
            QPainter painter(&frame);
            QCOMPARE(probe.paint(painter, window, counters(++ring, -3), m_table, font), Path::StandIn);
        }
        checkStandIn(frame, window, -3);
        if (QTest::currentTestFailed())
            return;
        // The window's whole backing store is new: a step alone would not say so.
        QVERIFY2((QRegion(QRect(QPoint(0, 0), window)) - probe.lastChange()).isEmpty(), qPrintable(at));

        probe.waitForWork();
        const Counters c = counters(++ring, -3);
        frame = target(window, QImage::Format_RGB32, ratio);
        {
            QPainter painter(&frame);
            QCOMPARE(probe.paint(painter, window, c, m_table, font), Path::FrameCache);
        }
        QVERIFY2(differingPixels(frame, reference(window, c, m_table, font, target(window, QImage::Format_RGB32, ratio)))
                     == 0,
                 qPrintable(at));
    }
}

void TestWheelRenderer::theFirstFrameTakesTheBuildStartedAhead_data()
{
    QTest::addColumn<QSize>("preparedFor");
    QTest::addColumn<qreal>("preparedRatio");
    QTest::addColumn<bool>("shown"); // the window shows before it paints, taking the build in
    QTest::addColumn<bool>("taken");

    QTest::newRow("its own size") << QSize(500, 500) << 1.0 << false << true;
    QTest::newRow("another size") << QSize(800, 600) << 1.0 << false << false;
    QTest::newRow("another pixel ratio") << QSize(500, 500) << 2.0 << false << false;
    QTest::newRow("its own size, taken in as it shows") << QSize(500, 500) << 1.0 << true << true;
    // A window resized before it shows: the build taken in is for another
    // size and has no wheel to stand in with.
    QTest::newRow("another size, taken in as it shows") << QSize(800, 600) << 1.0 << true << true;
}

// The window starts building its first frame's cache while it is made. The
// first frame takes that build, once it ends, rather than building again;
// one for another size or pixel ratio is dropped, and the first frame
// builds its own. Either way it is exact, and the next frames come from it.
void TestWheelRenderer::theFirstFrameTakesTheBuildStartedAhead()
{
    QFETCH(QSize, preparedFor);
    QFETCH(qreal, preparedRatio);
    QFETCH(bool, shown);
    QFETCH(bool, taken);
    const QFont font = LabelFont::forTable(m_table);
    const QSize window(500, 500);
    WheelRenderer renderer;
    WheelRendererProbe probe(renderer);
    QSignalSpy built(&renderer, &WheelRenderer::frameCacheReady);
    renderer.prepare(preparedFor, preparedRatio, counters(0, 0).ringDegreesPerStep);
    if (shown)
        renderer.finish();

    QImage frame = target(window);
    {
        QPainter painter(&frame);
        QCOMPARE(probe.paint(painter, window, counters(0, 0), m_table, font), Path::FrameCache);
    }
    QCOMPARE(built.count(), taken ? 1 : 0);

    // A dropped build, run to its end, hands in nothing.
    probe.waitForWork();
    QCOMPARE(built.count(), taken ? 1 : 0);
    for (int ring = 1; ring <= 2; ++ring) {
        QPainter painter(&frame);
        QCOMPARE(probe.paint(painter, window, counters(ring, 0), m_table, font), Path::FrameCache);
    }
    QCOMPARE(differingPixels(frame, reference(window, counters(2, 0), m_table)), 0);
}

namespace {

// The threads of this process, by their ids.
QStringList threadIds()
{
    return QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// A thread's nice value, from its stat line (the 19th field; the name in
// parentheses may hold spaces, so counting starts after it).
int niceOf(const QString &tid)
{
    QFile stat("/proc/self/task/" + tid + "/stat");
    if (!stat.open(QIODevice::ReadOnly))
        return INT_MIN;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 16 ? fields[16].toInt() : INT_MIN;
}

// Whether a thread runs below one at nice: at a higher nice value, or (below
// nice 19, the highest) at the idle policy, stat's 41st field.
bool runsBelow(const QString &tid, int nice)
{
    QFile stat("/proc/self/task/" + tid + "/stat");
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    constexpr int idlePolicy = 5; // SCHED_IDLE
    return fields.size() > 38 && (fields[16].toInt() > nice || fields[38].toInt() == idlePolicy);
}

QStringList added(const QStringList &now, const QStringList &before)
{
    QStringList threads;
    for (const QString &tid : now)
        if (!before.contains(tid))
            threads << tid;
    return threads;
}

} // namespace

// Picture decodes give way to the window's thread, whose frames are due
// every 10 ms; the drawing threads (the frame cache's build and the thread
// that helps it, the disc drawn ahead) run at the window's own priority, as
// the coming frames wait for them.
void TestWheelRenderer::workersRunAtTheirPriorities()
{
#ifndef Q_OS_LINUX
    QSKIP("a thread's priority is read from /proc/self/task, which only Linux has");
#else
    const int window = niceOf(QString::number(QCoreApplication::applicationPid()));
    QVERIFY(window != INT_MIN);
    const QSize size(500, 500);
    const QFont font = LabelFont::forTable(m_table);
    WheelRenderer renderer;
    WheelRendererProbe probe(renderer);
    QImage frame = target(size);
    QPainter painter(&frame);

    // The window's frame cache first, so that the threads the first paint
    // adds are the decoders.
    const QStringList atStart = threadIds();
    renderer.prepare(size, frame.devicePixelRatioF(), counters(0, 0).ringDegreesPerStep);
    QElapsedTimer drawing;
    drawing.start();
    QStringList drawers;
    while (drawers.isEmpty() && drawing.elapsed() < 5000) // read while the build runs
        drawers = added(threadIds(), atStart);
    QVERIFY(!drawers.isEmpty());
    for (const QString &tid : drawers)
        QVERIFY2(niceOf(tid) == window || niceOf(tid) == INT_MIN, // gone since the list was read
                 qPrintable(QString("drawer %1 at %2").arg(tid).arg(niceOf(tid))));
    probe.waitForWork();

    const QStringList beforePaint = threadIds();
    probe.paint(painter, size, counters(0, 0), m_table, font); // the pictures start decoding
    // By the event loop: a wait for the pool's end would end its threads too.
    EventWait::until([&] { return probe.pictureDecodes() == PrizeTable::prizeCount; });
    const QStringList decoders = added(threadIds(), beforePaint);
    QVERIFY(!decoders.isEmpty());
    for (const QString &tid : decoders)
        QVERIFY2(runsBelow(tid, window), qPrintable(QString("decoder %1 at %2").arg(tid).arg(niceOf(tid))));

    // Every thread but the decoders, whichever draws the disc ahead, runs at
    // the window's priority.
    probe.paint(painter, size, spinning(1, -1), m_table, font); // the next step's disc is drawn ahead
    QVERIFY(probe.waitForDiscAhead(WheelRenderer::anglesAt(counters(0, -2)).disc));
    for (const QString &tid : added(threadIds(), decoders))
        QVERIFY2(niceOf(tid) == window || niceOf(tid) == INT_MIN,
                 qPrintable(QString("thread %1 at %2").arg(tid).arg(niceOf(tid))));
#endif
}

// The reference rotates by the unreduced product; the program by the
// product reduced to a turn. The two rotations sample a few pixels differently.
void TestWheelRenderer::staysCloseForUnreducedAngles()
{
    const QSize window(500, 500);
    const Counters c = counters(1000, 0); // 10000 degrees, the same as 280
    const QImage program = renderOnce(Drawer::Program, window, c, m_table);
    const QImage literal = reference(window, c, m_table);
    int differing = 0;
    for (int y = 1; y < window.height() - 1; ++y) {
        for (int x = 1; x < window.width() - 1; ++x) {
            if (program.pixel(x, y) == literal.pixel(x, y))
                continue;
            ++differing;
            // Isolated: no two differing pixels side by side in a row.
            QVERIFY(program.pixel(x + 1, y) == literal.pixel(x + 1, y));
        }
    }
    QVERIFY2(differing <= window.width() * window.height() / 1000, qPrintable(QString::number(differing)));
}

void TestWheelRenderer::ringAngleAtExtremeSteps_data()
{
    QTest::addColumn<int>("ringStep");
    QTest::addColumn<int>("degreesPerStep");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<Path>("path");

    const struct
    {
        const char *name;
        QSize window;
        Path path;
    } ways[] = { { "fast", QSize(500, 500), Path::FrameCache }, { "too small for the band", QSize(150, 150), Path::Layers } };
    for (const auto &way : ways) {
        auto row = [&](const char *what) { return QByteArray(what) + ", " + way.name; };
        QTest::newRow(row("largest step").constData()) << INT_MAX << 10 << way.window << way.path;
        QTest::newRow(row("one before the largest").constData()) << INT_MAX - 1 << 10 << way.window << way.path;
        QTest::newRow(row("smallest step").constData()) << INT_MIN << 10 << way.window << way.path;
        QTest::newRow(row("largest step, 7 degrees").constData()) << INT_MAX << 7 << way.window << way.path;
    }
}

// Far beyond the 32-bit product the ring shows the product modulo 360:
// exactly the frame the reference draws at that reduced angle.
void TestWheelRenderer::ringAngleAtExtremeSteps()
{
    QFETCH(int, ringStep);
    QFETCH(int, degreesPerStep);
    QFETCH(QSize, window);
    QFETCH(Path, path);
    Counters extreme = counters(ringStep, -2);
    extreme.ringDegreesPerStep = degreesPerStep;
    const long long exact = (static_cast<long long>(ringStep) * degreesPerStep % 360 + 360) % 360;
    QCOMPARE(WheelMotion::ringAngle(ringStep, degreesPerStep), int(exact));
    Counters reduced = counters(int(exact), -2);
    reduced.ringDegreesPerStep = 1;

    WheelRenderer renderer;
    Path drawn;
    const QImage frame = render(renderer, window, extreme, m_table, &drawn);
    QCOMPARE(drawn, path);
    QCOMPARE(differingPixels(frame, reference(window, reduced, m_table)), 0);
}

// The first frame never waits for a picture: it shows the wheel without the
// pictures still decoding, and the first frame after their decodes shows them.
void TestWheelRenderer::picturesDecodeWithoutHoldingUpAFrame_data()
{
    QTest::addColumn<QSize>("window");
    QTest::newRow("fast path") << QSize(500, 500);
    QTest::newRow("layer by layer") << QSize(150, 150);
}

void TestWheelRenderer::picturesDecodeWithoutHoldingUpAFrame()
{
    QFETCH(QSize, window);
    PrizeTable withoutPictures = m_table;
    for (auto &prize : withoutPictures.prizes)
        prize.picture = m_dir.filePath("missing.png");

    WheelRenderer renderer;
    WheelRendererProbe probe(renderer);
    QImage frame = target(window);
    {
        QPainter painter(&frame);
        probe.paint(painter, window, counters(3, 0), m_table, LabelFont::forTable(m_table));
    }
    QCOMPARE(probe.pictureDecodes(), 0);
    QCOMPARE(differingPixels(frame, reference(window, counters(3, 0), withoutPictures)), 0);

    probe.waitForPictures();
    frame = target(window);
    {
        QPainter painter(&frame);
        probe.paint(painter, window, counters(4, 0), m_table, LabelFont::forTable(m_table));
    }
    QCOMPARE(differingPixels(frame, reference(window, counters(4, 0), m_table)), 0);
    QCOMPARE(probe.pictureDecodes(), PrizeTable::prizeCount);
}

// A picture rewritten on disk, or a prize given another picture, keeps
// showing until the new one has decoded, and then the new one shows; nothing
// is decoded while nothing changes. The rewrite is noticed by the file
// system's word, not by looking at the file in every frame.
void TestWheelRenderer::replacedPictureShowsOnceDecodedWithoutFlicker()
{
    // BMP: the file's size depends only on the picture's dimensions.
    const QString path = m_dir.filePath("replaced.bmp");
    QImage red(100, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(path));
    PrizeTable table = m_table;
    table.prizes[0].picture = path;

    WheelRenderer renderer;
    WheelRendererProbe probe(renderer);
    const QSize window(500, 500);
    QVERIFY(near(render(renderer, window, counters(0, 0), table).pixel(pictureCentre(window)), qRgb(255, 0, 0)));
    const int decodes = probe.pictureDecodes();
    render(renderer, window, counters(1, 0), table);
    QCOMPARE(probe.pictureDecodes(), decodes); // nothing changed, nothing decoded

    // Same path, same size on disk, rewritten in place at once.
    QImage blue(100, 100, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QCOMPARE(encoded(blue, "BMP").size(), encoded(red, "BMP").size());
    QVERIFY(TestFiles::write(path, encoded(blue, "BMP")));
    // Until the new version is in, every frame shows the old one: never nothing.
    QElapsedTimer waited;
    waited.start();
    while (probe.pictureDecodes() == decodes && waited.elapsed() < 10000) {
        QImage frame = target(window);
        {
            QPainter painter(&frame);
            probe.paint(painter, window, counters(2, 0), table, LabelFont::forTable(table));
        }
        const QRgb shown = frame.pixel(pictureCentre(window));
        QVERIFY2(near(shown, qRgb(255, 0, 0)), qPrintable(QString::number(shown, 16)));
        QTest::qWait(5);
    }
    QCOMPARE(probe.pictureDecodes(), decodes + 1);
    QVERIFY(near(render(renderer, window, counters(3, 0), table).pixel(pictureCentre(window)), qRgb(0, 0, 255)));
    QCOMPARE(probe.pictureDecodes(), decodes + 1);

    // A new path, as a save gives: the old picture stays until the new one is in.
    const QString greenPath = m_dir.filePath("green.png");
    QImage green(100, 100, QImage::Format_RGB32);
    green.fill(qRgb(0, 200, 0));
    QVERIFY(green.save(greenPath));
    table.prizes[0].picture = greenPath;
    QImage frame = target(window);
    {
        QPainter painter(&frame);
        probe.paint(painter, window, counters(4, 0), table, LabelFont::forTable(table));
    }
    QVERIFY(near(frame.pixel(pictureCentre(window)), qRgb(0, 0, 255)));
    QVERIFY(near(render(renderer, window, counters(5, 0), table).pixel(pictureCentre(window)), qRgb(0, 200, 0)));
}

// A decode whose path was changed again before it finished never shows, and
// a renderer can go while its decodes are still running (the sanitizer runs
// watch that part).
// A picture renamed over while its first decode still reads the old file:
// that decode shows the old one, and the wheel ends on the new one.
void TestWheelRenderer::pictureReplacedDuringItsFirstDecodeShowsTheNewOne()
{
#ifndef Q_OS_LINUX
    QSKIP("the files the process holds open are read from /proc/self/fd, which only Linux has");
#else
    const QString path = m_dir.filePath("replaced-while-decoding.png");
    QVERIFY(noise(QSize(2000, 2000)).save(path)); // a decode that takes a while
    const QString greenPath = m_dir.filePath("new-version.png");
    QImage green(100, 100, QImage::Format_RGB32);
    green.fill(qRgb(0, 200, 0));
    QVERIFY(green.save(greenPath));
    PrizeTable table = m_table;
    table.prizes[0].picture = path;
    const QFont font = LabelFont::forTable(table);
    const QSize window(500, 500);
    WheelRenderer renderer;
    WheelRendererProbe probe(renderer);
    const auto topPicture = [&] {
        QImage frame = target(window);
        QPainter painter(&frame);
        probe.paint(painter, window, counters(0, 0), table, font);
        painter.end();
        return frame.pixel(pictureCentre(window));
    };
    topPicture(); // asks for the first decode

    const QString canonical = QFileInfo(path).canonicalFilePath();
    const auto decodeHoldsTheFile = [&] {
        for (const QFileInfo &fd : QDir("/proc/self/fd").entryInfoList(QDir::Files | QDir::System))
            if (fd.symLinkTarget() == canonical)
                return true;
        return false;
    };
    QElapsedTimer waited;
    waited.start();
    while (!decodeHoldsTheFile() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(); // the decode starts from the event loop
    QVERIFY(decodeHoldsTheFile());
    QCOMPARE(std::rename(QFile::encodeName(greenPath).constData(), QFile::encodeName(path).constData()), 0);

    QTRY_VERIFY_WITH_TIMEOUT(near(topPicture(), qRgb(0, 200, 0)), 10000);
    probe.waitForWork();
    QVERIFY(near(topPicture(), qRgb(0, 200, 0)));
#endif
}

void TestWheelRenderer::supersededDecodesAreDropped()
{
    const QString first = m_dir.filePath("first.png");
    const QString second = m_dir.filePath("second.png");
    QImage picture = noise(QSize(1200, 1200)); // long enough to decode that it is likely still running
    QVERIFY(picture.save(first));
    picture.fill(Qt::blue);
    QVERIFY(picture.save(second));
    PrizeTable table = m_table;
    table.prizes[0].picture = first;
    const QSize window(500, 500);
    const QFont font = LabelFont::forTable(table);

    auto renderer = std::make_unique<WheelRenderer>();
    auto probe = std::make_unique<WheelRendererProbe>(*renderer);
    QImage frame = target(window);
    QPainter painter(&frame);
    probe->paint(painter, window, counters(0, 0), table, font);
    QCoreApplication::processEvents(); // the decodes start
    table.prizes[0].picture = second;
    probe->paint(painter, window, counters(1, 0), table, font);
    probe->waitForPictures();
    probe->paint(painter, window, counters(2, 0), table, font);
    QVERIFY(near(frame.pixel(pictureCentre(window)), qRgb(0, 0, 255)));
    QCOMPARE(probe->pictureDecodes(), PrizeTable::prizeCount); // the first picture's never came in

    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        table.prizes[k].picture = m_dir.filePath(QStringLiteral("link%1.png").arg(k));
        QVERIFY(QFile::link(first, table.prizes[k].picture));
    }
    probe->paint(painter, window, counters(3, 0), table, font);
    painter.end();
    QCoreApplication::processEvents(); // the decodes start
    QVERIFY(renderer->pictures().picture(table.prizes[0].picture, geometryOf(window, table).picture.width()).pending);
    probe.reset();
    renderer.reset(); // with eight decodes queued or running
}

void TestWheelRenderer::hostilePicturesDrawNothing_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("draws");

    const QByteArray png = encoded(noise(QSize(100, 100)), "PNG");
    const QString d = m_dir.path() + QLatin1Char('/');
    QVERIFY(TestFiles::write(d + "corrupt.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(300, '\x5a')));
    QVERIFY(TestFiles::write(d + "truncated.png", png.left(png.size() / 2)));
    QVERIFY(TestFiles::write(d + "empty.png", QByteArray()));
    QVERIFY(TestFiles::write(d + "text.jpg", "not a picture at all\n"));
    QVERIFY(TestFiles::write(d + "png-named.jpg", png));
    QVERIFY(QDir(d).mkpath("folder.png"));
    QVERIFY(TestFiles::write(d + "gigantic.png", pngHeaderOnly(100000, 100000)));
    QVERIFY(TestFiles::write(d + "huge.jpg", jpegClaiming(60000, 60000)));
    QVERIFY(QDir(d).mkpath(QStringLiteral("奖品")));
    QVERIFY(TestFiles::write(d + QStringLiteral("奖品/一等奖.png"), png));

    QTest::newRow("corrupt") << d + "corrupt.png" << false;
    QTest::newRow("truncated") << d + "truncated.png" << false;
    QTest::newRow("empty") << d + "empty.png" << false;
    QTest::newRow("text with a picture's suffix") << d + "text.jpg" << false;
    QTest::newRow("folder") << d + "folder.png" << false;
    QTest::newRow("PNG header claiming 100000 x 100000") << d + "gigantic.png" << false;
    QTest::newRow("JPEG header claiming 60000 x 60000") << d + "huge.jpg" << false;
    QTest::newRow("empty path") << QString() << false;
    QTest::newRow("a drive that is not there, typed by hand") << QStringLiteral("Q:\\奖品\\1.jpg") << false;
    QTest::newRow("PNG named .jpg still loads") << d + "png-named.jpg" << true;
    QTest::newRow("Chinese folder and file names load") << QDir::toNativeSeparators(d + QStringLiteral("奖品/一等奖.png"))
                                                        << true;
#ifdef Q_OS_WIN
    // Devices by name in any folder, and the device namespace: never opened.
    for (const char *device : { "CON", "NUL", "COM1", "aux.png", "\\\\.\\pipe\\luckywheel-no-such-pipe" })
        QTest::addRow("device %s", device) << QString::fromLatin1(device) << false;
#else
    QCOMPARE(::mkfifo(QFile::encodeName(d + "pipe.png").constData(), 0600), 0);
    QCOMPARE(::symlink("nowhere.png", QFile::encodeName(d + "dangling.png").constData()), 0);
    QTest::newRow("pipe (must not block)") << d + "pipe.png" << false;
    QTest::newRow("device") << QStringLiteral("/dev/zero") << false;
    QTest::newRow("dangling link") << d + "dangling.png" << false;
#endif
}

void TestWheelRenderer::hostilePicturesDrawNothing()
{
    QFETCH(QString, path);
    QFETCH(bool, draws);
    const QSize window(500, 500);
    PrizeTable table = m_table;
    table.prizes[0].picture = path;

    WheelRenderer renderer;
    const WheelRendererProbe probe(renderer);
    const QImage frame = render(renderer, window, counters(0, 0), table);
    const int decodes = probe.pictureDecodes();
    render(renderer, window, counters(1, 0), table);
    QCOMPARE(probe.pictureDecodes(), decodes); // a failure is remembered, not retried every frame

    // Not the reference: it would open the pipe and the device.
    PrizeTable missing = m_table;
    missing.prizes[0].picture = m_dir.filePath("missing.png");
    const QImage nothing = renderOnce(Drawer::Program, window, counters(0, 0), missing);
    QCOMPARE(differingPixels(frame, nothing) == 0, !draws);
}

void TestWheelRenderer::largePicturesAreReducedOnce_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QSize>("size");

    QTest::newRow("camera-sized JPEG, reduced while decoding") << "JPEG" << QSize(3000, 2000);
    QTest::newRow("large PNG, reduced after decoding") << "PNG" << QSize(1500, 700);
}

// Large pictures are kept reduced; resizing the window rescales them without
// decoding again.
void TestWheelRenderer::largePicturesAreReducedOnce()
{
    QFETCH(QString, format);
    QFETCH(QSize, size);
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(qRgb(0, 200, 0));
    const QString path = m_dir.filePath("large." + format.toLower());
    QVERIFY(picture.save(path, qPrintable(format)));
    PrizeTable table = m_table;
    table.prizes[0].picture = path;

    WheelRenderer renderer;
    const WheelRendererProbe probe(renderer);
    for (const QSize window : { QSize(500, 500), QSize(900, 700), QSize(300, 300) }) {
        const QImage frame = render(renderer, window, counters(0, 0), table);
        QVERIFY(near(frame.pixel(pictureCentre(window)), qRgb(0, 200, 0)));
    }
    QCOMPARE(probe.pictureDecodes(), PrizeTable::prizeCount);
}

// Phones with 108 and 200 megapixel cameras write JPEGs whose full decode
// would take more memory than a decode may. They are decoded reduced, so
// they show; judged at their full size they would be refused.
void TestWheelRenderer::phonePhotosShowAtTheirSectors()
{
    const QRgb first = qRgb(200, 40, 90);
    const QRgb second = qRgb(40, 90, 200);
    const QString photo108 = m_dir.filePath("9000x7500.jpg");
    const QString photo200 = m_dir.filePath("16000x12000.jpg");
    QVERIFY(TestFiles::write(photo108, TestFiles::plainJpeg(QSize(9000, 7500), first)));
    QVERIFY(TestFiles::write(photo200, TestFiles::plainJpeg(QSize(16000, 12000), second)));
    PrizeTable table = m_table;
    table.prizes[2].picture = photo108;
    table.prizes[5].picture = photo200;

    const QSize window(500, 500);
    WheelRenderer renderer;
    const QImage frame = render(renderer, window, counters(0, 0), table);
    const WheelGeometry g = geometryOf(window, table);
    const double radius = -g.picture.center().y();
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        const QRgb wanted = k == 2 ? first : k == 5 ? second : FixtureColours::pictures[k];
        const QRgb drawn = frame.pixel(polar(g.centre, 45.0 * k, radius));
        QVERIFY2(near(drawn, wanted), qPrintable(QString("prize %1 shows %2").arg(k).arg(drawn, 8, 16)));
    }
}

void TestWheelRenderer::gonePrizesAreMarked_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<qreal>("pixelRatio");
    QTest::addColumn<int>("wheelStep");
    QTest::addColumn<int>("goneMask");
    QTest::newRow("500 x 500, the prize at the top gone") << QSize(500, 500) << 1.0 << 0 << 0x01;
    QTest::newRow("500 x 500 at 1.5, every other one gone, a step on") << QSize(500, 500) << 1.5 << -1 << 0x55;
    QTest::newRow("800 x 500, all gone, mid-spin") << QSize(800, 500) << 1.0 << -83 << 0xff;
    QTest::newRow("333 x 617 at 1.5, one gone") << QSize(333, 617) << 1.5 << -5 << 0x20;
    QTest::newRow("1920 x 1080, three gone") << QSize(1920, 1080) << 1.0 << -2 << 0x83;
    QTest::newRow("120 x 120, too small for a cache") << QSize(120, 120) << 1.0 << 0 << 0x0f;
}

// A prize none of which is left shows as gone, in every frame the renderer
// draws as the reference draws it, and plainly: the red stamp lies across
// its picture, and across no other.
void TestWheelRenderer::gonePrizesAreMarked()
{
    QFETCH(QSize, window);
    QFETCH(qreal, pixelRatio);
    QFETCH(int, wheelStep);
    QFETCH(int, goneMask);
    WheelScene::Gone gone {};
    for (int k = 0; k < PrizeTable::prizeCount; ++k)
        gone[k] = goneMask & (1 << k);
    const QFont font = LabelFont::forTable(m_table);
    const Counters c = counters(3, wheelStep);
    WheelRenderer renderer;
    WheelRendererProbe probe(renderer);
    QImage frame = target(window, QImage::Format_RGB32, pixelRatio);
    {
        QPainter painter(&frame);
        probe.paintDecoded(painter, window, c, m_table, font, gone);
    }
    QImage expected = target(window, QImage::Format_RGB32, pixelRatio);
    {
        QPainter painter(&expected);
        ReferenceRenderer().paint(painter, window, c, m_table, font, gone);
    }
    QCOMPARE(differingPixels(frame, expected), 0);

    // Readable where a hall would read it: pictures of some size.
    const WheelGeometry g = geometryOf(window, m_table);
    if (g.picture.width() < 32)
        return;
    const double radius = -QRectF(g.picture).center().y();
    for (int position = 0; position < PrizeTable::prizeCount; ++position) {
        const int k = ((position - wheelStep) % 8 + 8) % 8;
        const QPoint centre = polar(g.centre, 45.0 * position, radius);
        // The stamp's own red (not the first picture's), in a square of the
        // picture's side about its centre.
        int red = 0;
        const int half = std::max(1, g.picture.width() / 2);
        for (int y = centre.y() - half; y <= centre.y() + half; ++y)
            for (int x = centre.x() - half; x <= centre.x() + half; ++x) {
                const QRgb p = frame.pixel(QPointF(QPointF(x, y) * pixelRatio).toPoint());
                red += FixtureColours::distance(p, qRgb(215, 25, 32)) < 30;
            }
        const int area = (2 * half + 1) * (2 * half + 1);
        QVERIFY2(gone[k] ? red > area / 20 : red < area / 100,
                 qPrintable(QString("prize %1: %2 red pixels of %3").arg(k).arg(red).arg(area)));
    }
}

void TestWheelRenderer::fontSizeZeroHidesNames_data()
{
    QTest::addColumn<Drawer>("drawer");

    QTest::newRow("reference") << Drawer::Reference;
    QTest::newRow("program") << Drawer::Program;
}

void TestWheelRenderer::fontSizeZeroHidesNames()
{
    QFETCH(Drawer, drawer);
    const QSize window(500, 500);
    auto withoutNames = [](PrizeTable table) {
        for (auto &prize : table.prizes)
            prize.name.clear();
        return table;
    };
    PrizeTable named = m_table;
    named.fontSize = 0;
    // The window's font keeps its last positive size.
    QFont font = LabelFont::forTable(named);
    font.setPointSize(16);
    WheelRenderer renderer;
    const QImage withNames = drawer == Drawer::Reference
        ? reference(window, counters(0, 0), named, font, target(window))
        : render(renderer, window, counters(0, 0), named, font, nullptr, target(window));
    QCOMPARE(differingPixels(withNames, renderOnce(drawer, window, counters(0, 0), withoutNames(named))), 0);

    // The names do show at a positive size.
    QVERIFY(differingPixels(renderOnce(drawer, window, counters(0, 0), m_table),
                            renderOnce(drawer, window, counters(0, 0), withoutNames(m_table)))
            > 0);
}

void TestWheelRenderer::hugeNameIsDrawnFromItsStart_data()
{
    QTest::addColumn<Drawer>("drawer");

    QTest::newRow("reference") << Drawer::Reference;
    QTest::newRow("program") << Drawer::Program;
}

void TestWheelRenderer::hugeNameIsDrawnFromItsStart()
{
    QFETCH(Drawer, drawer);
    // A megabyte name, as a hand-edited file may hold, is laid out only as far
    // as its first 1024 characters. Text taller than its band shows its first
    // lines, so the frame is the same as with the whole name.
    const QString head = QStringLiteral("奖 ab ").repeated(1024 / 5 + 1).left(1024);
    PrizeTable huge = m_table;
    huge.prizes[0].name = head + QStringLiteral("XYZ W ").repeated(180000);
    huge.prizes[3].name = QString(1023, QLatin1Char('A')) + QStringLiteral("😀 tail"); // a pair at the cut
    PrizeTable cut = huge;
    cut.prizes[0].name = head;
    cut.prizes[3].name = QString(1023, QLatin1Char('A'));
    const QSize window(500, 500);
    QCOMPARE(differingPixels(renderOnce(drawer, window, counters(0, 0), huge),
                             renderOnce(drawer, window, counters(0, 0), cut)),
             0);
}

QTEST_MAIN(TestWheelRenderer)
#include "tst_wheelrenderer.moc"
