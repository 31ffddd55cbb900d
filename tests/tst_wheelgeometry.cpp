#include "mainwindow/wheelgeometry.h"

#include <QtTest>

class TestWheelGeometry : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void innerPartsClear_data();
    void innerPartsClear();
};

void TestWheelGeometry::layout_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<QPoint>("centre");
    QTest::addColumn<int>("ringSide");
    QTest::addColumn<int>("ringOffset");
    QTest::addColumn<int>("discSide");
    QTest::addColumn<int>("discOffset");
    QTest::addColumn<int>("badgeSide");
    QTest::addColumn<int>("badgeOffset");
    QTest::addColumn<QRect>("pointer");
    QTest::addColumn<int>("pictureSide");
    QTest::addColumn<QPoint>("pictureTopLeft");
    QTest::addColumn<QRect>("nameBand");

    QTest::newRow("worked example 500 x 500") << QSize(500, 500) << 16 << QPoint(250, 250) << 477 << -238 << 433
                                              << -216 << 122 << -61 << QRect(-11, -84, 22, 44) << 64
                                              << QPoint(-32, -153) << QRect(-66, -194, 133, 32);
    QTest::newRow("wider window keeps the wheel, moves the centre")
        << QSize(800, 500) << 16 << QPoint(400, 250) << 477 << -238 << 433 << -216 << 122 << -61
        << QRect(-11, -84, 22, 44) << 64 << QPoint(-32, -153) << QRect(-66, -194, 133, 32);
    QTest::newRow("taller window, band follows fontSize")
        << QSize(500, 800) << 20 << QPoint(250, 400) << 477 << -238 << 433 << -216 << 122 << -61
        << QRect(-11, -84, 22, 44) << 64 << QPoint(-32, -153) << QRect(-66, -194, 133, 40);
    // 450 × factor lands within rounding of a whole number: double precision gives these.
    QTest::newRow("450 x 450") << QSize(450, 450) << 16 << QPoint(225, 225) << 430 << -215 << 390 << -195 << 110
                               << -55 << QRect(-10, -76, 20, 40) << 58 << QPoint(-29, -138)
                               << QRect(-60, -175, 120, 32);
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << 16 << QPoint(960, 540) << 1032 << -516
                                                   << 936 << -468 << 264 << -132 << QRect(-24, -182, 48, 96) << 140
                                                   << QPoint(-70, -332) << QRect(-144, -420, 288, 32);
    QTest::newRow("pointer still there at 23") << QSize(23, 23) << 16 << QPoint(11, 11) << 21 << -10 << 19 << -9
                                               << 5 << -2 << QRect(0, -3, 1, 2) << 2 << QPoint(-1, -7)
                                               << QRect(-3, -8, 6, 32);
    QTest::newRow("pointer gone at 22") << QSize(22, 22) << 16 << QPoint(11, 11) << 21 << -10 << 19 << -9 << 5
                                        << -2 << QRect(0, -3, 0, 1) << 2 << QPoint(-1, -6) << QRect(-2, -8, 5, 32);
    QTest::newRow("pictures still there at 8") << QSize(8, 8) << 16 << QPoint(4, 4) << 7 << -3 << 6 << -3 << 1
                                               << 0 << QRect(0, -1, 0, 0) << 1 << QPoint(0, -2)
                                               << QRect(-1, -3, 2, 32);
    QTest::newRow("pictures gone at 7") << QSize(7, 7) << 16 << QPoint(3, 3) << 6 << -3 << 6 << -3 << 1 << 0
                                        << QRect(0, -1, 0, 0) << 0 << QPoint(0, -2) << QRect(0, -2, 1, 32);
    QTest::newRow("badge still there at 5") << QSize(5, 5) << 16 << QPoint(2, 2) << 4 << -2 << 4 << -2 << 1 << 0
                                            << QRect(0, 0, 0, 0) << 0 << QPoint(0, -1) << QRect(0, -1, 1, 32);
    QTest::newRow("badge gone at 4") << QSize(4, 4) << 16 << QPoint(2, 2) << 3 << -1 << 3 << -1 << 0 << 0
                                     << QRect(0, 0, 0, 0) << 0 << QPoint(0, -1) << QRect(0, -1, 1, 32);
    QTest::newRow("empty window, fontSize 0") << QSize(0, 300) << 0 << QPoint(0, 150) << 0 << 0 << 0 << 0 << 0
                                              << 0 << QRect(0, 0, 0, 0) << 0 << QPoint(0, 0) << QRect(0, 0, 0, 0);
}

void TestWheelGeometry::layout()
{
    QFETCH(QSize, window);
    QFETCH(int, fontSize);
    const WheelGeometry g = WheelGeometry::compute(window.width(), window.height(), fontSize);

    QCOMPARE(g.wheelSize, double(std::min(window.width(), window.height())));
    QTEST(g.centre, "centre");
    QTEST(g.ringSide, "ringSide");
    QTEST(g.ringOffset, "ringOffset");
    QTEST(g.discSide, "discSide");
    QTEST(g.discOffset, "discOffset");
    QTEST(g.badgeSide, "badgeSide");
    QTEST(g.badgeOffset, "badgeOffset");
    QTEST(g.pointer, "pointer");
    QTEST(g.pictureSide, "pictureSide");
    QTEST(g.pictureTopLeft, "pictureTopLeft");
    QTEST(g.nameBand, "nameBand");
}

void TestWheelGeometry::innerPartsClear_data()
{
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<double>("radius");
    QTest::addColumn<bool>("clear");

    // At 500 × 500 the outer corners of the name bands lie at hypot(67, 194) = 205.2 px.
    QTest::newRow("default labels inside the ring's band") << 16 << 214.0 << true;
    QTest::newRow("band corner within sampling margin") << 16 << 206.5 << false;
    QTest::newRow("tall band ending short of the far side") << 120 << 214.0 << true;
    QTest::newRow("band reaching past the centre to the far rim") << 250 << 214.0 << false;
    QTest::newRow("fontSize 0 leaves the pictures and band tops") << 0 << 214.0 << true;
    QTest::newRow("negative band height is not bounded") << -3 << 214.0 << false;
}

void TestWheelGeometry::innerPartsClear()
{
    QFETCH(int, fontSize);
    QFETCH(double, radius);
    const WheelGeometry g = WheelGeometry::compute(500, 500, fontSize);
    QTEST(g.innerPartsClearOf(radius), "clear");
}

QTEST_APPLESS_MAIN(TestWheelGeometry)
#include "tst_wheelgeometry.moc"
