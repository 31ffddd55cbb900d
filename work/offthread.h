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
// on a Qt thread pool and its result comes back to an object's own thread as
// an event, which the event loop takes in turn like any other. Nobody polls
// for a result, and nobody waits for one but a window's first frame, which
// has nothing else to show (finish()), and a job for the hands that help it
// (share()).
//
// Whoever starts a job keeps its flag and sets it to drop the job: a job not
// yet started then does nothing, a running one may stop early, and no result
// is delivered once the flag is set. The receiver's owner clears the pool and
// waits for it before the receiver goes, so a job never posts to an object
// that is gone; Qt drops the events still queued for it.
class OffThread
{
public:
    using Flag = std::shared_ptr<std::atomic<bool>>;

    // Runs work(const std::atomic<bool> &dropped) on pool, then hands its
    // result to deliver on receiver's thread unless the job was dropped by
    // then. The receiver's event() passes its events to deliver(QEvent *)
    // first. The result must be copyable.
    template <typename Work, typename Deliver>
    static Flag run(QThreadPool &pool, QObject *receiver, Work work, Deliver deliver)
    {
        Flag dropped = std::make_shared<std::atomic<bool>>(false);
        auto *task = new Task<Work, Deliver>(receiver, dropped, std::move(work), std::move(deliver));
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

    // Delivers the result that event carries; false when it carries none.
    static bool deliver(QEvent *event);

    // Waits for the pool's jobs to end and delivers at once the results
    // they posted to receiver: for a result started ahead that is needed
    // before anything can be shown.
    static void finish(QThreadPool &pool, QObject *receiver);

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
        // Also when Qt drops it undelivered, its receiver gone.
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
        Task(QObject *receiver, Flag dropped, Work work, Deliver deliver)
            : m_receiver(receiver), m_dropped(std::move(dropped)), m_work(std::move(work)), m_deliver(std::move(deliver))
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
            QCoreApplication::postEvent(m_receiver, delivery);
        }

    private:
        QObject *m_receiver;
        Flag m_dropped;
        Work m_work;
        Deliver m_deliver;
    };

    // Qt's pool and event queue order the two threads with locks of their
    // own, which ThreadSanitizer cannot see inside the uninstrumented Qt
    // libraries; these tell it where a task and a result change hands: each
    // is made whole on one thread before it is handed over, and taken over
    // on the other before anything in it is read.
    static void handOver(void *at);
    static void takeOver(void *at);
};
