// SPDX-License-Identifier: GPL-3.0-or-later
#include "work/offthread.h"

#include <condition_variable>
#include <mutex>

QEvent::Type OffThread::Delivery::type()
{
    static const Type registered = Type(QEvent::registerEventType());
    return registered;
}

bool OffThread::deliver(QEvent *event)
{
    takeOver(event);
    if (event->type() != Delivery::type())
        return false;
    static_cast<Delivery *>(event)->handOut();
    return true;
}

void OffThread::finish(QThreadPool &pool, QObject *receiver)
{
    pool.waitForDone();
    QCoreApplication::sendPostedEvents(receiver, Delivery::type());
}

namespace {

// The hands that help one share(), and the one waiting for them.
struct Helpers
{
    std::mutex mutex;
    std::condition_variable done;
    int running = 0;
};

} // namespace

// A hand on the pool runs only once it was started, so the calling thread
// waits for running work, never for a thread to come free.
void OffThread::share(QThreadPool &pool, int hands, const std::function<void(int hand)> &hand)
{
    class Helper : public QRunnable
    {
    public:
        Helper(Helpers &helpers, const std::function<void(int)> &hand, int index)
            : m_helpers(helpers), m_hand(hand), m_index(index)
        {
        }

        // A helper handed to a thread that had not taken it yet when the
        // pool was cleared is deleted without running: it is not waited for.
        ~Helper() override
        {
            if (!m_ran)
                done();
        }

        void run() override
        {
            takeOver(this);
            m_ran = true;
            m_hand(m_index);
            done();
        }

    private:
        void done()
        {
            const std::lock_guard<std::mutex> lock(m_helpers.mutex);
            if (--m_helpers.running == 0)
                m_helpers.done.notify_all();
        }

        Helpers &m_helpers;
        const std::function<void(int)> &m_hand;
        int m_index;
        bool m_ran = false;
    };

    Helpers helpers;
    for (int i = 1; i < hands; ++i) {
        {
            const std::lock_guard<std::mutex> lock(helpers.mutex);
            ++helpers.running;
        }
        auto *helper = new Helper(helpers, hand, i);
        handOver(helper);
        if (!pool.tryStart(helper)) {
            delete helper; // not waited for
            break;
        }
    }
    hand(0);
    std::unique_lock<std::mutex> lock(helpers.mutex);
    helpers.done.wait(lock, [&helpers] { return helpers.running == 0; });
}

#if defined(__SANITIZE_THREAD__)
#define WHEEL_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define WHEEL_THREAD_SANITIZER 1
#endif
#endif

#ifdef WHEEL_THREAD_SANITIZER
extern "C" void __tsan_acquire(void *addr);
extern "C" void __tsan_release(void *addr);

void OffThread::handOver(void *at)
{
    __tsan_release(at);
}

void OffThread::takeOver(void *at)
{
    __tsan_acquire(at);
}
#else
void OffThread::handOver(void *) {}
void OffThread::takeOver(void *) {}
#endif
