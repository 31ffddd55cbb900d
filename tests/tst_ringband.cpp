// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/render/annulus.h"
#include "mainwindow/render/artworkreach.h"
#include "mainwindow/render/bandstore.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

namespace {

constexpr QRgb untouched = 0xffff00ffu;

// A frame of size whose pixels take up to colours different colours (all of
// them distinct where colours is 0), in a 32-bit format.
QImage pattern(QSize size, QImage::Format format, int colours, quint32 seed)
{
    QImage image(size, format);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const quint32 index = colours ? random.bounded(colours) : quint32(y * size.width() + x);
            const quint32 v = index * 2654435761u + seed * 0x9e3779b9u;
            row[x] = 0xff000000u | (v & 0xffffffu);
        }
    }
    return image;
}

bool inBand(int x, int y, QPointF centre, double inner, double outer)
{
    const double d = std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y());
    return d <= outer && (inner <= 0 || d >= inner);
}

// An image with an opaque ring between hole and rim and nothing else
// visible, centred on origin.
QImage opaqueRing(int side, double hole, double rim)
{
    QImage image(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double d = std::hypot(x + 0.5 - side / 2.0, y + 0.5 - side / 2.0);
            image.setPixel(x, y, d >= hole && d < rim ? qRgb(10, 200, 30) : qRgba(0, 0, 0, d < hole ? 120 : 0));
        }
    return image;
}

} // namespace

class TestRingBand : public QObject
{
    Q_OBJECT

private slots:
    void keepsEveryPixelExactly_data();
    void keepsEveryPixelExactly();
    void stripsOfRowsAsTheWholeFrame_data();
    void stripsOfRowsAsTheWholeFrame();
    void storedFromTopRowsAndTakenIn_data();
    void storedFromTopRowsAndTakenIn();
    void coverHoldsTheAnnulus_data();
    void coverHoldsTheAnnulus();
    void reachBoundsWhatShows_data();
    void reachBoundsWhatShows();
};

void TestRingBand::keepsEveryPixelExactly_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("colours");
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<double>("inner");
    QTest::addColumn<double>("outer");

    QTest::newRow("few colours") << int(QImage::Format_RGB32) << 40 << QPointF(150, 120) << 80.0 << 110.0;
    // Far more colours than two-byte indices reach: the rest are kept whole.
    QTest::newRow("every pixel its own colour")
        << int(QImage::Format_RGB32) << 0 << QPointF(150, 120) << 20.0 << 200.0;
    QTest::newRow("premultiplied, centre between pixels")
        << int(QImage::Format_ARGB32_Premultiplied) << 0 << QPointF(150.5, 119.5) << 60.5 << 119.25;
    QTest::newRow("whole disc") << int(QImage::Format_RGB32) << 0 << QPointF(100, 100) << 0.0 << 90.0;
    QTest::newRow("reaching past the frame") << int(QImage::Format_RGB32) << 300 << QPointF(30, 200) << 50.0 << 400.0;
}

// What is stored under an angle comes back exactly, inside the annulus only,
// whichever other angles were stored since.
void TestRingBand::keepsEveryPixelExactly()
{
    QFETCH(int, format);
    QFETCH(int, colours);
    QFETCH(QPointF, centre);
    QFETCH(double, inner);
    QFETCH(double, outer);
    const QSize size(300, 240);
    const QImage first = pattern(size, QImage::Format(format), colours, 1);
    const QImage second = pattern(size, QImage::Format(format), colours, 2);

    BandStore band { Annulus(size, centre, inner, outer) };
    band.store(10, first);
    band.doneStoring(); // and storing goes on after all, finding the colours seen before
    band.store(20, second);
    band.store(30, first);
    QVERIFY(band.has(10) && band.has(20) && band.has(30) && !band.has(40));
    QVERIFY(band.matches(10, first));
    QVERIFY(band.matches(30, first));
    QVERIFY(!band.matches(10, second));
    QVERIFY(!band.matches(40, first));

    QImage frame(size, QImage::Format(format));
    frame.fill(untouched);
    band.apply(20, frame);
    band.apply(10, frame);
    int inside = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const bool in = inBand(x, y, centre, inner, outer);
            inside += in;
            QCOMPARE(frame.pixel(x, y), in ? first.pixel(x, y) : untouched);
        }
    QVERIFY(inside > 0);
    QVERIFY(band.matches(10, frame));
}

void TestRingBand::stripsOfRowsAsTheWholeFrame_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("colours");
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<double>("inner");
    QTest::addColumn<double>("outer");
    QTest::addColumn<int>("rows");

    QTest::newRow("few colours, strips of 16")
        << int(QImage::Format_RGB32) << 40 << QPointF(150, 120) << 80.0 << 110.0 << 16;
    // Escaped colours: a strip starts reading the stored band midway.
    QTest::newRow("every pixel its own colour, strips of 7")
        << int(QImage::Format_RGB32) << 0 << QPointF(150, 120) << 20.0 << 200.0 << 7;
    QTest::newRow("premultiplied, row by row")
        << int(QImage::Format_ARGB32_Premultiplied) << 0 << QPointF(150.5, 119.5) << 60.5 << 119.25 << 1;
    QTest::newRow("whole disc, one strip past the frame's end")
        << int(QImage::Format_RGB32) << 300 << QPointF(100, 100) << 0.0 << 90.0 << 300;
}

// A strip of rows gets the stored pixels that a whole frame gets in those
// rows, and nothing else; a copy made strip by strip writes back the band
// exactly, and only a whole band's copy is written at all.
void TestRingBand::stripsOfRowsAsTheWholeFrame()
{
    QFETCH(int, format);
    QFETCH(int, colours);
    QFETCH(QPointF, centre);
    QFETCH(double, inner);
    QFETCH(double, outer);
    QFETCH(int, rows);
    const QSize size(300, 240);
    const QImage::Format f = QImage::Format(format);
    const QImage stored = pattern(size, f, colours, 3);
    const QImage before = pattern(size, f, 0, 4);

    BandStore band { Annulus(size, centre, inner, outer) };
    band.store(10, stored);
    QImage whole = before;
    band.apply(10, whole);

    std::vector<QRgb> copied;
    QImage strip(size.width(), rows, f);
    for (int top = 0; top < size.height(); top += rows) {
        // Each strip starts as the frame's rows before, and rows past the
        // frame's end as untouched, which they stay.
        strip.fill(untouched);
        for (int y = 0; y < rows && top + y < size.height(); ++y)
            std::copy_n(reinterpret_cast<const QRgb *>(before.constScanLine(top + y)), size.width(),
                        reinterpret_cast<QRgb *>(strip.scanLine(y)));
        band.apply(10, strip, top);
        for (int y = 0; y < rows && top + y < size.height(); ++y)
            QVERIFY2(std::equal(reinterpret_cast<const QRgb *>(strip.constScanLine(y)),
                                reinterpret_cast<const QRgb *>(strip.constScanLine(y)) + size.width(),
                                reinterpret_cast<const QRgb *>(whole.constScanLine(top + y))),
                     qPrintable(QStringLiteral("row %1").arg(top + y)));
        for (int y = size.height() - top; y < rows; ++y)
            QCOMPARE(strip.pixel(0, y), untouched);
        band.band().copy(strip, top, copied);
    }

    QImage pasted(size, f);
    pasted.fill(untouched);
    QVERIFY(band.band().paste(copied, pasted));
    QVERIFY(band.matches(10, pasted));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (!inBand(x, y, centre, inner, outer))
                QCOMPARE(pasted.pixel(x, y), untouched);

    // Pasted strip by strip, the copy gives each strip the whole frame's rows.
    for (int top = 0; top < size.height(); top += rows) {
        strip.fill(untouched);
        QVERIFY(band.band().paste(copied, strip, top));
        for (int y = 0; y < rows && top + y < size.height(); ++y)
            QVERIFY2(std::equal(reinterpret_cast<const QRgb *>(strip.constScanLine(y)),
                                reinterpret_cast<const QRgb *>(strip.constScanLine(y)) + size.width(),
                                reinterpret_cast<const QRgb *>(pasted.constScanLine(top + y))),
                     qPrintable(QStringLiteral("pasted row %1").arg(top + y)));
    }

    copied.pop_back();
    QImage blank(size, f);
    blank.fill(untouched);
    QImage frame = blank;
    QVERIFY(!band.band().paste(copied, frame));
    QCOMPARE(frame, blank);
}

void TestRingBand::storedFromTopRowsAndTakenIn_data()
{
    QTest::addColumn<int>("colours");
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<double>("inner");
    QTest::addColumn<double>("outer");

    QTest::newRow("few colours") << 40 << QPointF(150, 120) << 80.0 << 110.0;
    // Each store's palette runs out: colours past it are kept whole.
    QTest::newRow("every pixel its own colour") << 0 << QPointF(150, 120) << 20.0 << 200.0;
    QTest::newRow("reaching past the frame") << 300 << QPointF(30, 200) << 50.0 << 400.0;
}

// A band stored from a frame cut below and right of it, in a store of its
// own, then taken into another store comes back exactly, beside what that
// store held and with its own palette; the store it came from is left
// empty.
void TestRingBand::storedFromTopRowsAndTakenIn()
{
    QFETCH(int, colours);
    QFETCH(QPointF, centre);
    QFETCH(double, inner);
    QFETCH(double, outer);
    const QSize size(300, 240);
    const QImage stored = pattern(size, QImage::Format_RGB32, colours, 3);
    const QImage held = pattern(size, QImage::Format_RGB32, colours, 5);
    const Annulus annulus(size, centre, inner, outer);
    QVERIFY(annulus.endColumn() > 0 && annulus.endColumn() <= size.width());

    BandStore band { annulus };
    band.store(10, held);
    BandStore helper { annulus };
    helper.storeFromTop(20, stored.copy(0, 0, annulus.endColumn(), annulus.endRow()));
    band.take(std::move(helper));
    band.doneStoring();
    QVERIFY(!helper.has(20));
    QVERIFY(band.has(10) && band.has(20));
    QVERIFY(band.matches(10, held));
    QVERIFY(band.matches(20, stored));
    QVERIFY(!band.matches(20, held));

    QImage frame(size, QImage::Format_RGB32);
    frame.fill(untouched);
    band.apply(10, frame);
    band.apply(20, frame);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            QCOMPARE(frame.pixel(x, y), inBand(x, y, centre, inner, outer) ? stored.pixel(x, y) : untouched);
}

void TestRingBand::coverHoldsTheAnnulus_data()
{
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<double>("inner");
    QTest::addColumn<double>("outer");
    QTest::addColumn<int>("rows");

    QTest::newRow("thin ring") << QPointF(250, 250) << 220.0 << 240.0 << 16;
    QTest::newRow("wide ring, rows one at a time") << QPointF(250.5, 200) << 60.0 << 190.0 << 1;
    QTest::newRow("clipped by the frame") << QPointF(40, 260) << 100.0 << 300.0 << 7;
}

// Every pixel of the annulus lies in the cover, which leaves the hole's
// middle out and takes at most two rectangles a band of rows.
void TestRingBand::coverHoldsTheAnnulus()
{
    QFETCH(QPointF, centre);
    QFETCH(double, inner);
    QFETCH(double, outer);
    QFETCH(int, rows);
    const QSize size(500, 500);
    const QVector<QRect> cover = Annulus(size, centre, inner, outer).cover(rows);
    QRegion covered;
    for (const QRect &r : cover)
        covered += r;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (inBand(x, y, centre, inner, outer))
                QVERIFY2(covered.contains(QPoint(x, y)), qPrintable(QString("%1, %2").arg(x).arg(y)));
    QVERIFY(!covered.contains(centre.toPoint()));
    QVERIFY(cover.size() <= 2 * (int(std::ceil(2 * outer)) / rows + 2));
}

void TestRingBand::reachBoundsWhatShows_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<double>("minWidth");

    QTest::newRow("opaque square") << opaqueRing(100, 0, 100) << 49.0;
    QTest::newRow("ring with a see-through hole") << opaqueRing(100, 12, 45) << 31.0;
    QTest::newRow("hole only") << opaqueRing(100, 49, 50) << 0.0;
    QImage clear(64, 64, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    QTest::newRow("nothing opaque") << clear << 0.0;
}

// Every visible pixel lies between the nearest and farthest distances, which
// visible pixels reach; no pixel letting light through has its centre
// between the opaque range's radii, and that range is as wide as the image
// allows.
void TestRingBand::reachBoundsWhatShows()
{
    QFETCH(QImage, image);
    QFETCH(double, minWidth);
    const QPoint topLeft(-image.width() / 2, -image.height() / 2);
    const ArtworkReach reach = ArtworkReach::of(image, topLeft);
    QVERIFY(reach.opaqueFrom <= reach.opaqueTo);
    QVERIFY2(reach.opaqueTo - reach.opaqueFrom >= minWidth, qPrintable(QString::number(reach.opaqueTo - reach.opaqueFrom)));
    QVERIFY(reach.opaqueTo <= image.width() / 2);
    double nearest = -1;
    double farthest = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            const double d = std::hypot(topLeft.x() + x + 0.5, topLeft.y() + y + 0.5);
            if (alpha != 0) {
                nearest = nearest < 0 ? d : std::min(nearest, d);
                farthest = std::max(farthest, d);
            }
            if (alpha == 255)
                continue;
            QVERIFY2(d < reach.opaqueFrom || d >= reach.opaqueTo || reach.opaqueFrom == reach.opaqueTo,
                     qPrintable(QString("%1, %2 at %3").arg(x).arg(y).arg(d)));
        }
    QCOMPARE(reach.nearest, nearest);
    QCOMPARE(reach.farthest, farthest);
}

QTEST_GUILESS_MAIN(TestRingBand)
#include "tst_ringband.moc"
