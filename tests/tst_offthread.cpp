// SPDX-License-Identifier: GPL-3.0-or-later
#include "work/offthread.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <array>
#include <atomic>
#include <mutex>
#include <set>

class TestOffThread : public QObject
{
    Q_OBJECT

private slots:
    void shareUsesTheHandsItFinds_data();
    void shareUsesTheHandsItFinds();
    void shareIsNotHeldByAClearedHelper();
};

void TestOffThread::shareUsesTheHandsItFinds_data()
{
    QTest::addColumn<int>("poolThreads");
    QTest::addColumn<int>("busy");
    QTest::addColumn<int>("hands");

    QTest::newRow("every thread free") << 2 << 0 << 3;
    QTest::newRow("one of two busy") << 2 << 1 << 2;
    QTest::newRow("none free") << 1 << 1 << 1;
}

// The calling thread always works; each free thread of the pool helps, and
// none is waited for; every piece is done once, and the call returns only
// once every hand that started has returned.
void TestOffThread::shareUsesTheHandsItFinds()
{
    QFETCH(int, poolThreads);
    QFETCH(int, busy);
    QFETCH(int, hands);
    QThreadPool pool;
    pool.setMaxThreadCount(poolThreads);
    QSemaphore running;
    QSemaphore release;
    for (int i = 0; i < busy; ++i)
        pool.start([&] {
            running.release();
            release.acquire();
        });
    running.acquire(busy);

    constexpr int pieceCount = 200;
    std::array<std::atomic<int>, pieceCount> done {};
    std::atomic<int> next { 0 };
    std::mutex mutex;
    std::set<int> started;
    std::set<int> returned;
    OffThread::share(pool, 3, [&](int hand) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            started.insert(hand);
        }
        for (int i = next++; i < pieceCount; i = next++)
            ++done[std::size_t(i)];
        if (hand != 0)
            QThread::msleep(20); // a helper returning late is still waited for
        const std::lock_guard<std::mutex> lock(mutex);
        returned.insert(hand);
    });

    {
        const std::lock_guard<std::mutex> lock(mutex);
        QCOMPARE(int(started.size()), hands);
        QVERIFY(started.count(0));
        QCOMPARE(returned, started);
    }
    for (int i = 0; i < pieceCount; ++i)
        QCOMPARE(done[std::size_t(i)].load(), 1);
    release.release(busy);
    pool.waitForDone();
}

// The pool hands a helper to an idle thread through its queue; a clear()
// before that thread takes it deletes it unrun, as a window's renderer
// clears its pool when it goes. The share still returns (a hang fails the
// test by its time limit), and a helper that did run was waited for. The
// moment is short: repeated, some rounds clear the helper in time.
void TestOffThread::shareIsNotHeldByAClearedHelper()
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    std::atomic<int> late { 0 };
    for (int round = 0; round < 300; ++round) {
        pool.start([] {}); // leaves an idle thread, which takes the next helper through the queue
        QThread::msleep(1);
        std::atomic<bool> returned { false };
        OffThread::share(pool, 2, [&](int hand) {
            if (hand == 0) {
                pool.clear();
                return;
            }
            QThread::usleep(100);
            if (returned)
                ++late;
        });
        returned = true;
        pool.waitForDone();
    }
    QCOMPARE(late.load(), 0);
}

QTEST_GUILESS_MAIN(TestOffThread)
#include "tst_offthread.moc"
