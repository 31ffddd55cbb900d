// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QRunnable>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

// The program's one way of doing work off the window's thread: the work runs
// on a Qt thread pool and its result comes back to the thread that started
// it as an event, which the event loop takes in turn like any other. Nobody
// polls for a result, and nobody waits for one but a window's first frame,
// which has nothing else to show (finish()), and a job for the hands that
// help it (share()).
//
// Whoever starts a job keeps its flag and sets it to drop the job: a job not
// yet started then does nothing, a running one may stop early, and no result
// is delivered once the flag is set. Results come home to a Home, which the
// starter owns with the pool: it clears the pool and waits for it before the
// home goes, so a job never posts to a home that is gone, and Qt drops the
// results still queued for it.
class OffThread
{
public:
    using Flag = std::shared_ptr<std::atomic<bool>>;

    // Where the results of one owner's jobs come home: on the thread it was
    // made on, each handed to the job's deliver as the event loop comes to it.
    class Home : public QObject
    {
    protected:
        bool event(QEvent *event) override;
    };

    // Runs work(const std::atomic<bool> &dropped) on pool, then hands its
    // result to deliver on home's thread unless the job was dropped by then.
    // The result must be copyable.
    template <typename Work, typename Deliver>
    static Flag run(QThreadPool &pool, Home &home, Work work, Deliver deliver)
    {
        Flag dropped = std::make_shared<std::atomic<bool>>(false);
        auto *task = new Task<Work, Deliver>(home, dropped, std::move(work), std::move(deliver));
        handOver(task);
        pool.start(task);
        return dropped;
    }

    // Drops the job, if any, and forgets it.
    static void drop(Flag &job)
    {
        if (job)
            job->store(true);
        job.reset();
    }

    // Waits for the pool's jobs to end and delivers at once the results
    // they posted home: for a result started ahead that is needed before
    // anything can be shown.
    static void finish(QThreadPool &pool, Home &home);

    // For a job whose work splits into pieces: runs hand(0) on the calling
    // thread and hand(1) up to hand(hands - 1) on those of pool's threads
    // that are free at once (none waits for a thread to come free), and
    // returns once every hand started has returned. The hands share the
    // pieces among themselves, each taking the next one left until none is,
    // so that the work gets done however many hands there turn out to be.
    static void share(QThreadPool &pool, int hands, const std::function<void(int hand)> &hand);

private:
    class Delivery : public QEvent
    {
    public:
        explicit Delivery(std::function<void()> handOut) : QEvent(type()), m_handOut(std::move(handOut)) {}
        // Also when Qt drops it undelivered, its home gone.
        ~Delivery() override { takeOver(this); }
        static Type type();
        void handOut() { m_handOut(); }

    private:
        std::function<void()> m_handOut;
    };

    template <typename Work, typename Deliver>
    class Task : public QRunnable
    {
    public:
        Task(Home &home, Flag dropped, Work work, Deliver deliver)
            : m_home(home), m_dropped(std::move(dropped)), m_work(std::move(work)), m_deliver(std::move(deliver))
        {
        }

        void run() override
        {
            takeOver(this);
            if (m_dropped->load())
                return;
            auto result = m_work(*m_dropped);
            if (m_dropped->load())
                return;
            auto *delivery = new Delivery([dropped = m_dropped, deliver = m_deliver, result = std::move(result)]() mutable {
                if (!dropped->load())
                    deliver(std::move(result));
            });
            handOver(delivery);
            QCoreApplication::postEvent(&m_home, delivery);
        }

    private:
        Home &m_home;
        Flag m_dropped;
        Work m_work;
        Deliver m_deliver;
    };

    class Helper;

    // Qt's pool, event queue and semaphore order the threads with locks of
    // their own, which ThreadSanitizer cannot see inside the uninstrumented
    // Qt libraries; these tell it where a task, a result or a helper's work
    // changes hands: each is made whole on one thread before it is handed
    // over, and taken over on the other before anything in it is read.
    static void handOver(void *at);
    static void takeOver(void *at);
};
