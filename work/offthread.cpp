// SPDX-License-Identifier: GPL-3.0-or-later
#include "work/offthread.h"

#include <QSemaphore>

QEvent::Type OffThread::Delivery::type()
{
    static const Type registered = Type(QEvent::registerEventType());
    return registered;
}

bool OffThread::Home::event(QEvent *event)
{
    takeOver(event);
    if (event->type() != Delivery::type())
        return QObject::event(event);
    static_cast<Delivery *>(event)->handOut();
    return true;
}

void OffThread::finish(QThreadPool &pool, Home &home)
{
    pool.waitForDone();
    QCoreApplication::sendPostedEvents(&home, Delivery::type());
}

// One hand of a share() on a pool thread. Its end is told through the
// semaphore as it goes, whether it ran or the pool let go of it unrun (a
// clear() before a thread took it up), so an unrun helper is not waited for.
// It holds the semaphore with the share, so that the last to let go of it,
// whichever that is, frees it.
class OffThread::Helper : public QRunnable
{
public:
    Helper(std::shared_ptr<QSemaphore> ended, const std::function<void(int)> &hand, int index)
        : m_semaphore(std::move(ended)), m_ended(*m_semaphore, 1), m_hand(hand), m_index(index)
    {
    }
    ~Helper() override { handOver(m_semaphore.get()); }

    void run() override
    {
        takeOver(this);
        m_hand(m_index);
    }

private:
    std::shared_ptr<QSemaphore> m_semaphore;
    QSemaphoreReleaser m_ended; // released before the semaphore is let go of
    const std::function<void(int)> &m_hand;
    int m_index;
};

void OffThread::share(QThreadPool &pool, int hands, const std::function<void(int hand)> &hand)
{
    const auto ended = std::make_shared<QSemaphore>();
    int helpers = 0;
    while (helpers + 1 < hands) {
        auto *helper = new Helper(ended, hand, helpers + 1);
        handOver(helper);
        if (!pool.tryStart(helper)) {
            delete helper; // no thread free: not waited for
            ended->acquire();
            break;
        }
        ++helpers;
    }
    hand(0);
    ended->acquire(helpers);
    takeOver(ended.get());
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
