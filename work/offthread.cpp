// SPDX-License-Identifier: GPL-3.0-or-later
#include "work/offthread.h"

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
