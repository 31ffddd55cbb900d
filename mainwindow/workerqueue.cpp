// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/workerqueue.h"

#include "platform/threadpriority.h"

#include <utility>

WorkerQueue::WorkerQueue(int threadCount, Priority priority)
    : m_threadCount(threadCount), m_priority(priority)
{
}

WorkerQueue::~WorkerQueue()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_tasks.clear();
    }
    m_wake.notify_all();
    for (std::thread &t : m_threads)
        t.join();
}

void WorkerQueue::post(std::function<void()> task)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    if (int(m_threads.size()) < m_threadCount)
        m_threads.emplace_back(&WorkerQueue::work, this);
    else
        m_wake.notify_one();
}

void WorkerQueue::work()
{
    // The window's thread comes first: frames are due every 10 ms, while a
    // picture may take a moment longer to appear.
    if (m_priority == Priority::Background)
        ThreadPriority::makeCurrentBackground();
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
        if (m_stopping)
            return;
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        lock.unlock();
        task();
        task = nullptr; // whatever it holds goes before the next wait
        lock.lock();
    }
}
