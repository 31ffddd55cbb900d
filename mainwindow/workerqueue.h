// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A few worker threads that run tasks in the order they were posted: at
// background priority for work that may take a moment longer, at the
// window's own for work a coming frame waits for. The threads start with the
// first task. Tasks not yet started are dropped when the queue is destroyed,
// which waits for those running.
//
// Tasks hand their data over through this queue's lock and should do the
// same for what they give back, so that what one thread wrote is seen
// complete by the other (and ThreadSanitizer can tell).
class WorkerQueue
{
public:
    enum class Priority { Background, Normal };

    explicit WorkerQueue(int threadCount, Priority priority = Priority::Background);
    ~WorkerQueue();

    WorkerQueue(const WorkerQueue &) = delete;
    WorkerQueue &operator=(const WorkerQueue &) = delete;

    void post(std::function<void()> task);

private:
    void work();

    const int m_threadCount;
    const Priority m_priority;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks; // guarded by m_mutex
    bool m_stopping = false;                   // guarded by m_mutex
    std::vector<std::thread> m_threads;        // touched only by the owner's thread
};
