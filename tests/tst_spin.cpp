// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/render/wheelgeometry.h"
#include "mainwindow/wheelmotion.h"
#include "mainwindow/widget.h"
#include "paintcounter.h"
#include "prizes/form.h"
#include "prizes/prizetable.h"
#include "widgettestaccess.h"
#include "workingfolder.h"

#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QWindow>
#include <QtTest>

#include <array>
#include <climits>
#include <memory>

namespace {

// Eight solid, clearly different colours, one per prize picture.
const std::array<QRgb, 8> fixtureColours = { qRgb(255, 0, 0),   qRgb(0, 0, 255),   qRgb(0, 200, 0),
                                             qRgb(255, 128, 0), qRgb(128, 0, 255), qRgb(0, 0, 0),
                                             qRgb(255, 255, 255), qRgb(128, 64, 0) };

int nearestFixture(QRgb c)
{
    int best = -1;
    int bestDistance = INT_MAX;
    for (int k = 0; k < 8; ++k) {
        const QRgb f = fixtureColours[k];
        const int d = qAbs(qRed(c) - qRed(f)) + qAbs(qGreen(c) - qGreen(f)) + qAbs(qBlue(c) - qBlue(f));
        if (d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    return bestDistance < 30 ? best : -1;
}

// The default pictures ./pic/0.png to 7.png, each one fixture colour.
bool writeFixturePictures()
{
    if (!QDir().mkpath(QStringLiteral("pic")))
        return false;
    for (int k = 0; k < 8; ++k) {
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(fixtureColours[k]);
        if (!picture.save(QStringLiteral("pic/%1.png").arg(k)))
            return false;
    }
    return true;
}

// A generator whose first two draws are the same prize.
QRandomGenerator repeatingGenerator()
{
    quint32 seed = 1;
    for (;; ++seed) {
        QRandomGenerator g(seed);
        if (g.bounded(WheelMotion::sectorCount) == g.bounded(WheelMotion::sectorCount))
            return QRandomGenerator(seed);
    }
}

// A generator whose first draw is the last prize, so that the spin it starts
// is the longest, 87 steps.
QRandomGenerator longestSpinGenerator()
{
    quint32 seed = 1;
    while (QRandomGenerator(seed).bounded(WheelMotion::sectorCount) != WheelMotion::sectorCount - 1)
        ++seed;
    return QRandomGenerator(seed);
}

} // namespace

class TestSpin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void scheduleAfterTick_data();
    void scheduleAfterTick();
    void spinTimerWaitsTheScheduledInterval_data();
    void spinTimerWaitsTheScheduledInterval();
    void spinDuration_data();
    void spinDuration();
    void ringStepNeverOverflows_data();
    void ringStepNeverOverflows();

    void completeSpinStopsOnTheDrawnPrize_data();
    void completeSpinStopsOnTheDrawnPrize();
    void startResetsRingAndWheel();
    void secondSpinRightAfterTheFirstRunsTheSame();
    void ringTickRepaintsAndAdvances();
    void stepsRepaintPartOfTheWindowOnly();
    void systemDrawsAreUniform();
    void startsInTheSameSecondDiffer();

private:
    std::unique_ptr<WorkingFolder> m_folder;
};

void TestSpin::initTestCase()
{
    // No prize file: the wheel draws the default pictures ./pic/0.png to 7.png.
    m_folder = std::make_unique<WorkingFolder>();
    QVERIFY(m_folder->isValid());
    QVERIFY(writeFixturePictures());
}

void TestSpin::cleanupTestCase()
{
    m_folder.reset();
}

void TestSpin::scheduleAfterTick_data()
{
    // The published schedule: 30 ms up to tick 35, then +2 ms per tick, then
    // +8 ms per tick from tick 56 on.
    QTest::addColumn<int>("tick");
    QTest::addColumn<int>("interval");
    QTest::newRow("first tick") << 1 << 30;
    QTest::newRow("tick 35, still full speed") << 35 << 30;
    QTest::newRow("tick 36, first slow-down") << 36 << 32;
    QTest::newRow("tick 37") << 37 << 34;
    QTest::newRow("tick 55, last of the gentle slow-down") << 55 << 70;
    QTest::newRow("tick 56, steeper slow-down") << 56 << 78;
    QTest::newRow("tick 57") << 57 << 86;
    QTest::newRow("tick 80") << 80 << 270;
    QTest::newRow("tick 86") << 86 << 318;
    QTest::newRow("tick 87") << 87 << 326;
}

void TestSpin::scheduleAfterTick()
{
    QFETCH(int, tick);
    QFETCH(int, interval);
    int current = WheelMotion::firstSpinInterval;
    for (int n = 1; n <= tick; ++n)
        current = WheelMotion::intervalAfterTick(-n, current);
    QCOMPARE(current, interval);
}

void TestSpin::spinTimerWaitsTheScheduledInterval_data()
{
    scheduleAfterTick_data();
}

void TestSpin::spinTimerWaitsTheScheduledInterval()
{
    QFETCH(int, tick);
    QFETCH(int, interval);

    QRandomGenerator generator = longestSpinGenerator();
    Widget w(nullptr, &generator);
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("pushButton")), Qt::LeftButton);
    const int steps = WidgetTestAccess::spinSteps(w);
    QCOMPARE(steps, 87);

    const QTimer &timer = WidgetTestAccess::spinTimer(w);
    for (int n = 1; n <= tick; ++n) {
        QVERIFY(timer.isActive());
        WidgetTestAccess::spinTick(w);
    }
    // The schedule takes effect only once the timer itself is given the interval.
    QCOMPARE(timer.interval(), interval);
    QCOMPARE(timer.isActive(), tick < steps);
}

void TestSpin::spinDuration_data()
{
    QTest::addColumn<int>("draw");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("milliseconds");
    QTest::newRow("shortest spin") << 0 << 80 << 6180;
    QTest::newRow("longest spin") << 7 << 87 << 8238;
}

void TestSpin::spinDuration()
{
    QFETCH(int, draw);
    QFETCH(int, steps);
    QFETCH(int, milliseconds);
    QCOMPARE(WheelMotion::spinStepsForDraw(draw), steps);
    int elapsed = 0;
    int interval = WheelMotion::firstSpinInterval;
    int wheelStep = 0;
    int ticks = 0;
    do {
        elapsed += interval; // the wait before this tick
        --wheelStep;
        ++ticks;
        interval = WheelMotion::intervalAfterTick(wheelStep, interval);
    } while (!WheelMotion::spinFinished(wheelStep, steps));
    QCOMPARE(ticks, steps);
    QCOMPARE(elapsed, milliseconds);
    // Each prize sits a sector on from the one before it, which the last
    // step leaves under the pointer.
    WheelRenderer::Counters end;
    end.wheelStep = -steps;
    const int labelAngle = int(WheelRenderer::anglesAt(end).labels);
    QCOMPARE((-labelAngle / 45) % 8, draw);
}

void TestSpin::ringStepNeverOverflows_data()
{
    QTest::addColumn<int>("start");
    QTest::newRow("from zero") << 0;
    QTest::newRow("just below the largest int") << INT_MAX - 3;
    QTest::newRow("at the largest int") << INT_MAX;
    QTest::newRow("negative counter") << INT_MIN;
}

void TestSpin::ringStepNeverOverflows()
{
    QFETCH(int, start);
    int step = start;
    int angle = WheelMotion::ringAngle(step, WheelMotion::ringDegreesPerStep);
    for (int i = 0; i < 40; ++i) {
        step = WheelMotion::nextRingStep(step);
        const int next = WheelMotion::ringAngle(step, WheelMotion::ringDegreesPerStep);
        QVERIFY(next >= 0 && next < 360);
        QCOMPARE(next, (angle + WheelMotion::ringDegreesPerStep) % 360);
        angle = next;
    }
}

void TestSpin::completeSpinStopsOnTheDrawnPrize_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : { 1u, 2u, 3u, 4u, 5u, 6u })
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void TestSpin::completeSpinStopsOnTheDrawnPrize()
{
    QFETCH(quint32, seed);
    QRandomGenerator generator(seed);
    const int expectedDraw = int(QRandomGenerator(seed).bounded(8));

    Widget w(nullptr, &generator);
    auto *start = w.findChild<QPushButton *>(QStringLiteral("pushButton"));
    auto *settingsButton = w.findChild<QPushButton *>(QStringLiteral("pushButton_2"));
    QVERIFY(start && settingsButton);

    QTest::mouseClick(start, Qt::LeftButton);
    QCOMPARE(WidgetTestAccess::spinSteps(w), 80 + expectedDraw);
    int ticks = 0;
    while (WidgetTestAccess::spinTimer(w).isActive()) {
        QVERIFY(!start->isEnabled());
        QVERIFY(settingsButton->isEnabled());
        QVERIFY(ticks < 100);
        WidgetTestAccess::spinTick(w);
        ++ticks;
        QCOMPARE(WidgetTestAccess::counters(w).wheelStep, -ticks);
    }
    QCOMPARE(ticks, WidgetTestAccess::spinSteps(w));
    QCOMPARE(WidgetTestAccess::counters(w).wheelStep, -WidgetTestAccess::spinSteps(w));
    QVERIFY(start->isEnabled());

    // The picture standing under the pointer is the drawn prize's.
    const QImage frame = WidgetTestAccess::grabWithPictures(w);
    QCOMPARE(frame.size(), QSize(500, 500));
    const WheelGeometry g = WheelGeometry::compute(500, 500, PrizeTable::defaultFontSize);
    const QPoint topPicture = g.centre + g.picture.center();
    QCOMPARE(nearestFixture(frame.pixel(topPicture)), expectedDraw);
}

// A spin started on the tick that ended the last one starts again at full
// speed and, for the same draw, takes as many steps and as long.
void TestSpin::secondSpinRightAfterTheFirstRunsTheSame()
{
    QRandomGenerator generator = repeatingGenerator();
    Widget w(nullptr, &generator);
    auto *start = w.findChild<QPushButton *>(QStringLiteral("pushButton"));
    const QTimer &timer = WidgetTestAccess::spinTimer(w);
    const auto spin = [&](int &steps, int &milliseconds) {
        QVERIFY(start->isEnabled());
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(timer.isActive());
        QCOMPARE(timer.interval(), WheelMotion::firstSpinInterval);
        steps = 0;
        milliseconds = 0;
        while (timer.isActive() && steps < 1000) {
            milliseconds += timer.interval(); // the wait before this tick
            WidgetTestAccess::spinTick(w);
            ++steps;
        }
    };
    int firstSteps = 0;
    int firstMs = 0;
    spin(firstSteps, firstMs);
    int secondSteps = 0;
    int secondMs = 0;
    spin(secondSteps, secondMs);
    QCOMPARE(firstSteps, WidgetTestAccess::spinSteps(w));
    QCOMPARE(secondSteps, firstSteps);
    QCOMPARE(secondMs, firstMs);
    QCOMPARE(WidgetTestAccess::counters(w).wheelStep, -secondSteps);
}

void TestSpin::startResetsRingAndWheel()
{
    QRandomGenerator generator(7);
    Widget w(nullptr, &generator);
    WidgetTestAccess::setRingStep(w, 12345);
    auto *start = w.findChild<QPushButton *>(QStringLiteral("pushButton"));
    QTest::mouseClick(start, Qt::LeftButton);
    while (WidgetTestAccess::spinTimer(w).isActive())
        WidgetTestAccess::spinTick(w);
    for (int i = 0; i < 7; ++i)
        WidgetTestAccess::ringTick(w);
    QVERIFY(WidgetTestAccess::counters(w).wheelStep < 0);

    QTest::mouseClick(start, Qt::LeftButton);
    QCOMPARE(WidgetTestAccess::counters(w).ringStep, 0);
    QCOMPARE(WidgetTestAccess::counters(w).wheelStep, 0);
    QCOMPARE(WidgetTestAccess::counters(w).ringDegreesPerStep, 10);
    QCOMPARE(WidgetTestAccess::counters(w).wheelDegreesPerStep, 45);
    QVERIFY(WidgetTestAccess::spinTimer(w).isActive());
}

void TestSpin::ringTickRepaintsAndAdvances()
{
    Widget w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The ring keeps ticking by itself while the event loop runs.
    QTRY_VERIFY_WITH_TIMEOUT(WidgetTestAccess::counters(w).ringStep >= 3, 2000);

    // Held still, so that only the tick below can ask for a frame.
    WidgetTestAccess::ringTimer(w).stop();
    QTest::qWait(100);
    PaintCounter counter;
    w.installEventFilter(&counter);
    WidgetTestAccess::setRingStep(w, INT_MAX);
    WidgetTestAccess::ringTick(w);
    QVERIFY(WidgetTestAccess::counters(w).ringStep >= 0);
    QCOMPARE(WheelMotion::ringAngle(WidgetTestAccess::counters(w).ringStep, 10),
             (WheelMotion::ringAngle(INT_MAX, 10) + 10) % 360);
    QTRY_VERIFY(counter.paints > 0);
}

// A ring step repaints only the ring's band and a wheel step only the
// wheel's square, yet the screen always shows the whole current frame, also
// when a prize edited in between changes the frame beyond the step's area.
void TestSpin::stepsRepaintPartOfTheWindowOnly()
{
    WorkingFolder folder; // a prize file of its own
    QVERIFY(folder.isValid());
    QVERIFY(writeFixturePictures());
    Widget w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    WidgetTestAccess::ringTimer(w).stop();
    WidgetTestAccess::grabWithPictures(w); // the pictures are in from here on
    w.update(); // and on the screen
    QTest::qWait(50);
    PaintCounter counter;
    w.installEventFilter(&counter);
    const QRegion whole(w.rect());
    auto screen = [&] {
        return w.windowHandle()->screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    auto frame = [&] { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); };

    for (int step = 0; step < 6; ++step) {
        const QString at = QStringLiteral("step %1").arg(step);
        const int paints = counter.paints;
        if (step % 3 == 2)
            WidgetTestAccess::spinTick(w);
        else
            WidgetTestAccess::ringTick(w);
        QTRY_VERIFY2(counter.paints > paints, qPrintable(at));
        QTest::qWait(30);
        QVERIFY2(!counter.lastRegion.isEmpty() && counter.lastRegion != whole, qPrintable(at));
        QVERIFY2(screen() == frame(), qPrintable(at));
    }

    Form *settings = WidgetTestAccess::settings(w);
    PrizeTable edited = settings->prizeTable();
    edited.prizes[0].name = QStringLiteral("改过的名字");
    QVERIFY(settings->savePrizes(edited, QString::number(edited.fontSize)));
    settings->loadPrizes();
    const QImage beforeEdit = screen();
    WidgetTestAccess::ringTick(w);
    QTest::qWait(100);
    const QImage afterEdit = screen();
    QVERIFY(afterEdit != beforeEdit);
    QCOMPARE(afterEdit, frame());
}

void TestSpin::systemDrawsAreUniform()
{
    // Draws through the real start slot with the operating system's source.
    // With 7 degrees of freedom, chi-square above 50 happens by chance with
    // probability 1.4e-8.
    Widget w;
    auto *start = w.findChild<QPushButton *>(QStringLiteral("pushButton"));
    constexpr int draws = 40000;
    std::array<int, 8> counts {};
    for (int i = 0; i < draws; ++i) {
        start->setEnabled(true);
        start->click();
        const int steps = WidgetTestAccess::spinSteps(w);
        QVERIFY(steps >= 80 && steps <= 87);
        ++counts[steps % 8];
    }
    const double expected = draws / 8.0;
    double chiSquare = 0;
    for (int c : counts)
        chiSquare += (c - expected) * (c - expected) / expected;
    QVERIFY2(chiSquare < 50.0, qPrintable(QStringLiteral("chi-square %1").arg(chiSquare)));
}

void TestSpin::startsInTheSameSecondDiffer()
{
    // A clock-seeded draw would give the same prize for every start in this
    // loop; the chance that 64 fair draws all agree is 8^-63.
    Widget w;
    auto *start = w.findChild<QPushButton *>(QStringLiteral("pushButton"));
    QSet<int> outcomes;
    for (int i = 0; i < 64; ++i) {
        start->setEnabled(true);
        start->click();
        outcomes.insert(WidgetTestAccess::spinSteps(w));
    }
    QVERIFY(outcomes.size() > 1);
}

QTEST_MAIN(TestSpin)
#include "tst_spin.moc"
