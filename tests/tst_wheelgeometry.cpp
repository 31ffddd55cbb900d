// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/render/wheelgeometry.h"
#include "prizes/prizetable.h"

#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// The squares centred on the wheel (ring, disc, badge) with their corner at
// (offset, offset).
QRect square(int offset, int side)
{
    // QRect takes a width and height, not a far corner, so square(-238, 477) covers pixels -238 to
    // 238, while an even side such as square(-61, 122) ends at 60.
    return QRect(offset, offset, side, side);
}

} // namespace

// Pins WheelGeometry::compute() to exact integer rectangles and innerPartsClearOf() to the radii
// at which its answer flips. Nothing is painted; both tests work on plain values computed afresh
// for each row.
class TestWheelGeometry : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its _data slot by name: layout_data() fills the table, then
    // layout() runs once for each row.
    void layout_data();
    void layout();
    void innerPartsClear_data();
    void innerPartsClear();
};

// The rectangles are relative to the centre, not the window: at 500 × 500 the ring's left edge is
// at window x 250 - 238 = 12.
void TestWheelGeometry::layout_data()
{
    // Each row must stream its values in this column order and with exactly these types, since a
    // QSize column takes only a QSize.
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<QPoint>("centre");
    QTest::addColumn<QRect>("ring");
    QTest::addColumn<QRect>("disc");
    QTest::addColumn<QRect>("badge");
    QTest::addColumn<QRect>("pointer");
    QTest::addColumn<QRect>("picture");
    QTest::addColumn<QRect>("nameBand");

    QTest::newRow("worked example 500 x 500")
        << QSize(500, 500) << 16 << QPoint(250, 250) << square(-238, 477) << square(-216, 433) << square(-61, 122)
        << QRect(-11, -84, 22, 44) << QRect(-32, -153, 64, 64) << QRect(-66, -194, 133, 32);
    // The shorter side sets the wheel, so 800 × 500 repeats the rectangles of the row above and
    // only the centre's x goes from 250 to 400.
    QTest::newRow("wider window keeps the wheel, moves the centre")
        << QSize(800, 500) << 16 << QPoint(400, 250) << square(-238, 477) << square(-216, 433) << square(-61, 122)
        << QRect(-11, -84, 22, 44) << QRect(-32, -153, 64, 64) << QRect(-66, -194, 133, 32);
    // The band is twice fontSize high, here 2 × 20 = 40. Its top stays at -194, so it grows
    // towards the centre.
    QTest::newRow("taller window, band follows fontSize")
        << QSize(500, 800) << 20 << QPoint(250, 400) << square(-238, 477) << square(-216, 433) << square(-61, 122)
        << QRect(-11, -84, 22, 44) << QRect(-32, -153, 64, 64) << QRect(-66, -194, 133, 40);
    // 450 × factor lands within rounding of a whole number: double precision gives these.
    QTest::newRow("450 x 450")
        << QSize(450, 450) << 16 << QPoint(225, 225) << square(-215, 430) << square(-195, 390) << square(-55, 110)
        << QRect(-10, -76, 20, 40) << QRect(-29, -138, 58, 58) << QRect(-60, -175, 120, 32);
    QTest::newRow("1920 x 1080")
        << QSize(1920, 1080) << 16 << QPoint(960, 540) << square(-516, 1032) << square(-468, 936) << square(-132, 264)
        << QRect(-24, -182, 48, 96) << QRect(-70, -332, 140, 140) << QRect(-144, -420, 288, 32);
    // The centre is halved in whole pixels, 23 / 2 = 11. This row and the next bracket the size at
    // which the pointer's width drops from 1 to 0.
    QTest::newRow("pointer still there at 23")
        << QSize(23, 23) << 16 << QPoint(11, 11) << square(-10, 21) << square(-9, 19) << square(-2, 5)
        << QRect(0, -3, 1, 2) << QRect(-1, -7, 2, 2) << QRect(-3, -8, 6, 32);
    QTest::newRow("pointer gone at 22")
        << QSize(22, 22) << 16 << QPoint(11, 11) << square(-10, 21) << square(-9, 19) << square(-2, 5)
        << QRect(0, -3, 0, 1) << QRect(-1, -6, 2, 2) << QRect(-2, -8, 5, 32);
    QTest::newRow("pictures still there at 8")
        << QSize(8, 8) << 16 << QPoint(4, 4) << square(-3, 7) << square(-3, 6) << square(0, 1)
        << QRect(0, -1, 0, 0) << QRect(0, -2, 1, 1) << QRect(-1, -3, 2, 32);
    QTest::newRow("pictures gone at 7")
        << QSize(7, 7) << 16 << QPoint(3, 3) << square(-3, 6) << square(-3, 6) << square(0, 1)
        << QRect(0, -1, 0, 0) << QRect(0, -2, 0, 0) << QRect(0, -2, 1, 32);
    QTest::newRow("badge still there at 5")
        << QSize(5, 5) << 16 << QPoint(2, 2) << square(-2, 4) << square(-2, 4) << square(0, 1)
        << QRect(0, 0, 0, 0) << QRect(0, -1, 0, 0) << QRect(0, -1, 1, 32);
    // With the badge, pointer and picture all empty, the name band still has 1 × 32 pixels,
    // because its height comes from fontSize alone.
    QTest::newRow("badge gone at 4")
        << QSize(4, 4) << 16 << QPoint(2, 2) << square(-1, 3) << square(-1, 3) << square(0, 0)
        << QRect(0, 0, 0, 0) << QRect(0, -1, 0, 0) << QRect(0, -1, 1, 32);
    // One zero side is enough to empty every part, yet the centre still halves the other side: 300
    // / 2 = 150.
    QTest::newRow("empty window, fontSize 0")
        << QSize(0, 300) << 0 << QPoint(0, 150) << square(0, 0) << square(0, 0) << square(0, 0)
        << QRect(0, 0, 0, 0) << QRect(0, 0, 0, 0) << QRect(0, 0, 0, 0);
}

void TestWheelGeometry::layout()
{
    QFETCH(QSize, window);
    QFETCH(int, fontSize);
    const WheelGeometry g = WheelGeometry::compute(window.width(), window.height(), fontSize);

    // This expectation is derived from the window rather than kept in a column.
    QCOMPARE(g.wheelSize, double(std::min(window.width(), window.height())));
    // QTEST compares with the current row's value in the column of that name, so the strings must
    // match those in layout_data(). The first mismatch ends the row, leaving later parts
    // unchecked.
    QTEST(g.centre, "centre");
    QTEST(g.ring, "ring");
    QTEST(g.disc, "disc");
    QTEST(g.badge, "badge");
    QTEST(g.pointer, "pointer");
    QTEST(g.picture, "picture");
    QTEST(g.nameBand, "nameBand");
}

void TestWheelGeometry::innerPartsClear_data()
{
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<double>("beyond");
    QTest::addColumn<bool>("clear");

    // At 500 × 500 with the default fontSize the name bands' outer corners
    // reach farthest; radii are given as the distance beyond them. A pixel
    // may still be touched up to 1.5 px beyond.
    QTest::newRow("default labels inside the ring's band") << 16 << 8.8 << true;
    QTest::newRow("just past the sampling margin") << 16 << 1.6 << true;
    QTest::newRow("band corner within sampling margin") << 16 << 1.3 << false;
    // The band runs from -194 to -194 + 240 = 46, so its lower corners lie about 81 from the
    // centre, well inside the radius.
    QTest::newRow("tall band ending short of the far side") << 120 << 8.8 << true;
    // Here the lower edge is at -194 + 500 = 306, beyond the radius of about 214.
    QTest::newRow("band reaching past the centre to the far rim") << 250 << 8.8 << false;
    QTest::newRow("fontSize 0 leaves the pictures and band tops") << 0 << 8.8 << true;
    QTest::newRow("negative band height is not bounded") << -3 << 8.8 << false;
}

void TestWheelGeometry::innerPartsClear()
{
    QFETCH(int, fontSize);
    QFETCH(double, beyond);
    // The radius is measured from the default fontSize in every row, so that a row's own fontSize
    // changes only the geometry under test.
    const QRect band = WheelGeometry::compute(500, 500, PrizeTable::defaultFontSize).nameBand;
    // The band's top corners; QRect's right() is one short of the far edge.
    const double corner = std::max(std::hypot(band.left(), band.top()), std::hypot(band.right() + 1, band.top()));
    const WheelGeometry g = WheelGeometry::compute(500, 500, fontSize);
    // The default band's corners are at (-66, -194) and (67, -194), the second farther at about
    // 205.2. Adding 8.8 asks about a radius near 214.0; 1.6 and 1.3 fall either side of the 1.5 px
    // margin.
    QTEST(g.innerPartsClearOf(corner + beyond), "clear");
}

// No application object is created, which suffices while the tests use only value types such as
// QRect and QSize.
QTEST_APPLESS_MAIN(TestWheelGeometry)
#include "tst_wheelgeometry.moc"
