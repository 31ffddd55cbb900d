// SPDX-License-Identifier: GPL-3.0-or-later
#include "work/offthread.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <set>
#include <vector>

namespace {

// A result that counts its copies still alive, wherever they are freed.
struct Counted
{
    explicit Counted(std::shared_ptr<std::atomic<int>> alive) : m_alive(std::move(alive)) { ++*m_alive; }
    Counted(const Counted &o) : m_alive(o.m_alive) { ++*m_alive; }
    Counted &operator=(const Counted &) = delete;
    ~Counted() { --*m_alive; }

    std::shared_ptr<std::atomic<int>> m_alive;
};

} // namespace

class TestOffThread : public QObject
{
    Q_OBJECT

private slots:
    void resultComesHomeThroughTheEventLoop();
    void droppedBeforeItRunsDoesNothing();
    void droppedWhileItRunsDeliversNothing();
    void resultQueuedForAHomeThatGoesIsFreed();
    void manyJobsEachDeliverOnce();
    void shareUsesTheHandsItFinds_data();
    void shareUsesTheHandsItFinds();
    void shareIsNotHeldByAClearedHelper();
};

// The work runs on the pool; its result reaches deliver on the home's
// thread, and only once the event loop comes to it.
void TestOffThread::resultComesHomeThroughTheEventLoop()
{
    QThreadPool pool;
    OffThread::Home home;
    QThread *worker = nullptr;
    QThread *delivered = nullptr;
    int result = 0;
    const OffThread::Flag job = OffThread::run(
        pool, home,
        [&](const std::atomic<bool> &) {
            worker = QThread::currentThread();
            return 42;
        },
        [&](int r) {
            delivered = QThread::currentThread();
            result = r;
        });
    QVERIFY(job);
    pool.waitForDone();
    QCOMPARE(result, 0); // posted, not yet taken in
    QTRY_COMPARE(result, 42);
    QVERIFY(worker != QThread::currentThread());
    QCOMPARE(delivered, QThread::currentThread());
}

// A job dropped while it waits for a thread never runs its work.
void TestOffThread::droppedBeforeItRunsDoesNothing()
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    OffThread::Home home;
    QSemaphore started;
    QSemaphore go;
    pool.start([&] {
        started.release();
        go.acquire();
    });
    started.acquire();
    std::atomic<bool> worked { false };
    bool delivered = false;
    OffThread::Flag job = OffThread::run(
        pool, home, [&](const std::atomic<bool> &) { return worked = true; }, [&](bool) { delivered = true; });
    OffThread::drop(job);
    QVERIFY(!job);
    go.release();
    OffThread::finish(pool, home);
    QCoreApplication::processEvents();
    QVERIFY(!worked);
    QVERIFY(!delivered);
}

// A running job sees the drop, may stop early, and delivers nothing, also
// when it finishes its work anyway.
void TestOffThread::droppedWhileItRunsDeliversNothing()
{
    for (const bool stopsEarly : { true, false }) {
        QThreadPool pool;
        OffThread::Home home;
        QSemaphore running;
        QSemaphore go;
        bool delivered = false;
        OffThread::Flag job = OffThread::run(
            pool, home,
            [&](const std::atomic<bool> &dropped) {
                running.release();
                go.acquire();
                return stopsEarly ? !dropped : true;
            },
            [&](bool) { delivered = true; });
        running.acquire();
        const OffThread::Flag seen = job;
        OffThread::drop(job);
        QVERIFY(seen->load());
        go.release();
        OffThread::finish(pool, home);
        QCoreApplication::processEvents();
        QVERIFY2(!delivered, stopsEarly ? "stopping early" : "finishing its work");
    }
}

// A home that goes with a result still queued for it: Qt drops the result
// undelivered, and it is freed with the event.
void TestOffThread::resultQueuedForAHomeThatGoesIsFreed()
{
    QThreadPool pool;
    auto alive = std::make_shared<std::atomic<int>>(0);
    bool delivered = false;
    {
        OffThread::Home home;
        OffThread::run(
            pool, home, [alive](const std::atomic<bool> &) { return Counted(alive); },
            [&](const Counted &) { delivered = true; });
        pool.waitForDone();
        QVERIFY(alive->load() > 0); // the result waits in the queue
    }
    QCoreApplication::processEvents();
    QVERIFY(!delivered);
    QCOMPARE(alive->load(), 0);
}

// Jobs on several threads at once: each result comes home once.
void TestOffThread::manyJobsEachDeliverOnce()
{
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    OffThread::Home home;
    constexpr int jobs = 1000;
    std::vector<int> deliveries(jobs, 0);
    for (int i = 0; i < jobs; ++i)
        OffThread::run(
            pool, home, [i](const std::atomic<bool> &) { return i; }, [&](int r) { ++deliveries[std::size_t(r)]; });
    OffThread::finish(pool, home);
    QCOMPARE(std::count(deliveries.begin(), deliveries.end(), 1), qsizetype(jobs));
}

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
