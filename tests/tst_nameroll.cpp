// SPDX-License-Identifier: GPL-3.0-or-later
// What the hall sees of the list before a spin: names partly hidden when
// asked, and the roll of names that slows down to stand on the winner, in
// its band on the wheel, repainting its own rectangle only.
#include "mainwindow/widget.h"
#include "show/namemask.h"
#include "show/nameroll.h"
#include "show/rollschedule.h"
#include "widgettestaccess.h"
#include "workingfolder.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>
#include <set>

namespace {

// Every region a widget was asked to repaint.
class Repaints : public QObject
{
public:
    std::vector<QRegion> regions;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent *>(event)->region());
        return false;
    }
};

std::vector<Participant> people(int n)
{
    std::vector<Participant> out;
    for (int k = 0; k < n; ++k)
        out.push_back({ QStringLiteral("员工%1").arg(k), QStringLiteral("%1").arg(1000 + k) });
    return out;
}

QImage band(QSize size, const std::vector<Participant> &shown, double position)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    NameRoll::paintBand(painter, size, shown, position);
    return image;
}

} // namespace

class TestNameRoll : public QObject
{
    Q_OBJECT

private slots:
    void masked_data();
    void masked();
    void scheduleSlowsDownToTheWinner();
    void reelEndsOnTheWinner_data();
    void reelEndsOnTheWinner();
    void bandShowsTheWinnerAloneAtTheStop();
    void rollsInItsBandAndTheRingGoesOn_data();
    void rollsInItsBandAndTheRingGoesOn();
    void stoppedEarlySaysNothing();
};

// Each word keeps its first and last letter; numbers of seven digits and
// more (phone numbers) keep a few at each end; a detail keeps its words.
void TestNameRoll::masked_data()
{
    QTest::addColumn<bool>("detail");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const auto name = [](const char *row, const QString &text, const QString &shown) {
        QTest::newRow(row) << false << text << shown;
    };
    const auto detail = [](const char *row, const QString &text, const QString &shown) {
        QTest::newRow(row) << true << text << shown;
    };
    name("two characters", QStringLiteral("张三"), QStringLiteral("张*"));
    name("three characters", QStringLiteral("张小三"), QStringLiteral("张*三"));
    name("four characters", QStringLiteral("欧阳小明"), QStringLiteral("欧**明"));
    name("one character stays", QStringLiteral("张"), QStringLiteral("张"));
    name("Latin words each", QStringLiteral("John Smith"), QStringLiteral("J**n S***h"));
    name("short Latin words", QStringLiteral("Al Li Bo"), QStringLiteral("A* L* B*"));
    name("hyphenated", QStringLiteral("Jean-Luc"), QStringLiteral("J**n-L*c"));
    name("middle dot between names", QStringLiteral("阿卜杜拉·买买提"), QStringLiteral("阿**拉·买*提"));
    // A character outside the basic plane is one character, not two halves.
    name("outside the basic plane", QString::fromUtf8("\xF0\xA0\x80\x80小明"), QString::fromUtf8("\xF0\xA0\x80\x80*明"));
    name("last character outside the basic plane", QString::fromUtf8("王\xF0\xAA\x9A\xA5"),
         QString::fromUtf8("王*"));
    // An accent typed as its own mark goes with its letter.
    name("combining accent", QStringLiteral("Jose\u0301"), QStringLiteral("J**e\u0301"));
    name("phone number as a name", QStringLiteral("13812345678"), QStringLiteral("138****5678"));
    name("name and number", QStringLiteral("张三 13812345678"), QStringLiteral("张* 138****5678"));
    name("empty", QString(), QString());
    name("spaces around", QStringLiteral(" 张小三 "), QStringLiteral(" 张*三 "));

    detail("mobile number", QStringLiteral("13812345678"), QStringLiteral("138****5678"));
    detail("mobile in groups", QStringLiteral("138-1234-5678"), QStringLiteral("138-****-5678"));
    detail("mobile with spaces", QStringLiteral("138 1234 5678"), QStringLiteral("138 **** 5678"));
    detail("seven digits", QStringLiteral("6234567"), QStringLiteral("62***67"));
    detail("eight digits", QStringLiteral("62345678"), QStringLiteral("62***678"));
    detail("with the country code", QStringLiteral("+86 13812345678"), QStringLiteral("+86 138****5678"));
    detail("full-width digits", QStringLiteral("１３８１２３４５６７８"), QStringLiteral("１３８****５６７８"));
    detail("text before a number", QStringLiteral("电话13812345678"), QStringLiteral("电话138****5678"));
    detail("department stays", QStringLiteral("销售部"), QStringLiteral("销售部"));
    detail("staff number stays", QStringLiteral("工号 100234"), QStringLiteral("工号 100234"));
    detail("a date stays", QStringLiteral("2024-01-05"), QStringLiteral("2024-01-05"));
    detail("landline with its area code", QStringLiteral("010-62345678"), QStringLiteral("010-****5678"));
    detail("two numbers", QStringLiteral("13812345678 / 13987654321"), QStringLiteral("138****5678 / 139****4321"));
}

void TestNameRoll::masked()
{
    QFETCH(bool, detail);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(detail ? NameMask::detail(text) : NameMask::name(text), shown);
    // On screen only where asked.
    const Participant person { text, text };
    QCOMPARE(NameMask::shown(person, false), person);
    QCOMPARE(NameMask::shown(person, true).detail, NameMask::detail(text));
}

// From the first name to the winner, whole in the band at the end of the
// roll; the names pass further apart in time as the reel slows, and the
// reel never goes back or jumps.
void TestNameRoll::scheduleSlowsDownToTheWinner()
{
    const double last = RollSchedule::reelLength - 1;
    QCOMPARE(RollSchedule::position(0), 0.0);
    QCOMPARE(RollSchedule::position(-50), 0.0);
    QCOMPARE(RollSchedule::position(RollSchedule::rollMs), last);
    QCOMPARE(RollSchedule::position(RollSchedule::totalMs + 60000), last);
    QVERIFY(!RollSchedule::finished(RollSchedule::totalMs - 1));
    QVERIFY(RollSchedule::finished(RollSchedule::totalMs));

    std::vector<int> arrivals; // when each name stands in the middle of the band
    double before = 0;
    double step = std::numeric_limits<double>::infinity();
    for (int t = 1; t <= RollSchedule::rollMs; ++t) {
        const double now = RollSchedule::position(t);
        QVERIFY2(now >= before, qPrintable(QString::number(t)));
        QVERIFY2(now - before <= step + 1e-9, qPrintable(QString::number(t))); // slowing, never speeding up
        // No frame skips more than a name at the display's rate.
        if (t >= NameRoll::frameInterval)
            QVERIFY(now - RollSchedule::position(t - NameRoll::frameInterval) < 1.0);
        step = now - before;
        if (std::floor(now) > std::floor(before))
            arrivals.push_back(t);
        before = now;
    }
    QCOMPARE(int(arrivals.size()), RollSchedule::reelLength - 1);
    for (size_t k = 2; k < arrivals.size(); ++k)
        QVERIFY(arrivals[k] - arrivals[k - 1] >= arrivals[k - 1] - arrivals[k - 2]);
    // The last name comes in slowly enough to be read as it stops.
    QVERIFY(arrivals.back() - arrivals[arrivals.size() - 2] >= 100);
}

void TestNameRoll::reelEndsOnTheWinner_data()
{
    QTest::addColumn<int>("poolSize"); // the winner among them where it is not 0
    QTest::addColumn<bool>("repeated"); // the pool one other person many times over
    QTest::newRow("nobody else") << 0 << false;
    QTest::newRow("the winner alone") << 1 << false;
    QTest::newRow("two") << 2 << false;
    QTest::newRow("three") << 3 << false;
    QTest::newRow("ten thousand") << 10000 << false;
    QTest::newRow("one other person a hundred times") << 100 << true;
}

void TestNameRoll::reelEndsOnTheWinner()
{
    QFETCH(int, poolSize);
    QFETCH(bool, repeated);
    std::vector<Participant> pool = people(poolSize);
    if (repeated)
        pool = std::vector<Participant>(size_t(poolSize), Participant { QStringLiteral("李四"), QString() });
    const Participant winner = poolSize > 0 && !repeated ? pool.back() : Participant { QStringLiteral("王五"), QStringLiteral("8") };
    const std::set<Participant> inPool(pool.begin(), pool.end());
    std::set<Participant> seen;
    for (quint32 seed = 1; seed <= 200; ++seed) {
        QRandomGenerator random(seed);
        const std::vector<Participant> reel = RollSchedule::reel(pool, winner, random);
        QCOMPARE(int(reel.size()), RollSchedule::reelLength);
        QCOMPARE(reel.back(), winner);
        const bool others = std::any_of(pool.begin(), pool.end(), [&](const Participant &p) { return p != winner; });
        for (size_t k = 0; k + 1 < reel.size(); ++k) {
            QVERIFY(reel[k] == winner || inPool.count(reel[k]));
            seen.insert(reel[k]);
            if (others && k + 2 == reel.size())
                QVERIFY2(reel[k] != winner, "the name before the winner is the winner");
            if (k > 0 && inPool.size() >= 2)
                QVERIFY2(reel[k] != reel[k - 1], qPrintable(QStringLiteral("seed %1 at %2").arg(seed).arg(k)));
        }
    }
    // Names from all over the pool, not the same few.
    if (poolSize == 10000)
        QVERIFY(seen.size() > 2000);
    if (poolSize == 3)
        QCOMPARE(int(seen.size()), 3);
}

// At the stop the band shows the winner alone (nothing of the names before
// bleeds in), masked where asked; while it rolls, something else.
void TestNameRoll::bandShowsTheWinnerAloneAtTheStop()
{
    const QSize size = NameRoll::bandFor(QSize(1920, 1080)).size();
    const double last = RollSchedule::reelLength - 1;
    const Participant winner { QStringLiteral("张小三"), QStringLiteral("13812345678") };
    QRandomGenerator random(5);
    std::vector<Participant> one = RollSchedule::reel(people(50), winner, random);
    std::vector<Participant> other = RollSchedule::reel(people(7), winner, random);
    QVERIFY(one != other);
    const QImage stop = band(size, one, last);
    QCOMPARE(band(size, other, last), stop);
    QVERIFY(band(size, one, last - 0.5) != stop);
    QVERIFY(band(size, { winner }, 0) == stop);
    QVERIFY(band(size, { Participant { QStringLiteral("张小四"), winner.detail } }, 0) != stop);

    // Masked: the start masks the whole reel, and the stop shows 张*三.
    QWidget window;
    window.resize(1920, 1080);
    NameRoll roll(window);
    roll.start(one, true);
    QCOMPARE(roll.shown().back(), (Participant { QStringLiteral("张*三"), QStringLiteral("138****5678") }));
    for (size_t k = 0; k < one.size(); ++k)
        QCOMPARE(roll.shown()[k], NameMask::participant(one[k]));
    QVERIFY(band(size, roll.shown(), last) != stop);

    // A name far too long for the band goes small; nothing hangs or fails.
    const QImage paragraph = band(size, { Participant { QStringLiteral("很长").repeated(5000), QStringLiteral("x").repeated(5000) } }, 0);
    QVERIFY(!paragraph.isNull());
    QVERIFY(!band(size, {}, 3).isNull());
}

void TestNameRoll::rollsInItsBandAndTheRingGoesOn_data()
{
    QTest::addColumn<QSize>("window");
    QTest::newRow("500x500") << QSize(500, 500);
    QTest::newRow("1280x720") << QSize(1280, 720);
    QTest::newRow("333x617") << QSize(333, 617);
}

// In the real wheel window: the band over the wheel's centre, clear of the
// ring's repaints; while it rolls the window repaints nothing under it, the
// band is repainted at each of its frames, and at the end it goes, said once.
void TestNameRoll::rollsInItsBandAndTheRingGoesOn()
{
    QFETCH(QSize, window);
    WorkingFolder folder;
    QVERIFY(folder.isValid());
    Widget w;
    w.resize(window);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The frame cache in: from then on a ring step repaints the ring alone.
    QTRY_VERIFY(WidgetTestAccess::renderer(w).areaOf(WheelRenderer::Step::Ring, w.size()) != QRegion(w.rect()));
    const QRect bandRect = NameRoll::bandFor(w.size());
    QVERIFY(!WidgetTestAccess::renderer(w).areaOf(WheelRenderer::Step::Ring, w.size()).intersects(bandRect));
    QVERIFY(w.rect().contains(bandRect));

    NameRoll roll(w);
    Repaints wheel;
    Repaints rolled;
    roll.installEventFilter(&rolled);
    QSignalSpy finished(&roll, &NameRoll::finished);
    // As the band goes, the wheel under it is drawn again.
    size_t beforeTheEnd = 0;
    connect(&roll, &NameRoll::finished, this, [&] { beforeTheEnd = wheel.regions.size(); });
    QElapsedTimer clock;
    clock.start();
    roll.start(RollSchedule::reel(people(30), people(31).back(), *QRandomGenerator::global()), false);
    QCOMPARE(roll.geometry(), bandRect);
    QVERIFY(roll.isVisible() && roll.running());
    QTest::qWait(50); // the first frame, with whatever the window had pending
    w.installEventFilter(&wheel);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QVERIFY(clock.elapsed() >= RollSchedule::totalMs);
    QVERIFY(!roll.isVisible() && !roll.running());
    // The ring stepped on meanwhile, never over the band.
    QVERIFY(beforeTheEnd > 0);
    for (size_t k = 0; k < beforeTheEnd; ++k)
        QVERIFY(!wheel.regions[k].intersects(bandRect));
    QVERIFY(rolled.regions.size() >= 3);
    for (const QRegion &r : rolled.regions)
        QVERIFY(QRect(QPoint(), bandRect.size()).contains(r.boundingRect()));
    const auto drawnAgain = [&] {
        return std::any_of(wheel.regions.begin() + long(beforeTheEnd), wheel.regions.end(),
                           [&](const QRegion &r) { return r.contains(bandRect); });
    };
    QTRY_VERIFY(drawnAgain());
    QTest::qWait(2 * NameRoll::frameInterval);
    QCOMPARE(finished.count(), 1);
}

void TestNameRoll::stoppedEarlySaysNothing()
{
    QWidget window;
    window.resize(500, 500);
    window.show();
    NameRoll roll(window);
    QSignalSpy finished(&roll, &NameRoll::finished);
    roll.start(people(3), false);
    QTest::qWait(100);
    roll.stop();
    QVERIFY(!roll.isVisible() && !roll.running());
    QTest::qWait(RollSchedule::totalMs + 100);
    QCOMPARE(finished.count(), 0);
    // Started again, it rolls again from its start.
    roll.start(people(3), false);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
}

QTEST_MAIN(TestNameRoll)
#include "tst_nameroll.moc"
