#include "foundation/io/work_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

class CWorkPool {
public:
    // Never destroyed: workers may still wait on its lock while the
    // program's statics go away.
    static CWorkPool& Shared() {
        static CWorkPool* pool = new CWorkPool;
        return *pool;
    }

    void Start(CWorkGroup& group, std::function<void()>&& task) {
        std::unique_lock lock(m_lock);
        if (!StartWorkers()) {
            lock.unlock();
            Run(task);
            return;
        }
        ++group.m_unfinished;
        m_queue.push_back(CTask{&group, std::move(task)});
        m_queued.store(m_queue.size(), std::memory_order_relaxed);
        m_wake.notify_one();
    }

    // Queues job(1) .. job(count - 1) under one lock and wakes the workers
    // after it, so that the caller is free for job(0) at once instead of
    // meeting each woken worker on the lock; with no worker they run here.
    void StartParts(CWorkGroup& group, int count, const std::function<void(int)>& job) {
        std::unique_lock lock(m_lock);
        if (!StartWorkers()) {
            lock.unlock();
            for (int i = 1; i < count; ++i)
                job(i);
            return;
        }
        group.m_unfinished += size_t(count - 1);
        for (int i = 1; i < count; ++i)
            m_queue.push_back(CTask{&group, [&job, i] { job(i); }});
        m_queued.store(m_queue.size(), std::memory_order_relaxed);
        const bool everyone = count - 1 >= m_limit;
        lock.unlock();
        if (everyone) {
            m_wake.notify_all();
            return;
        }
        for (int i = 1; i < count; ++i)
            m_wake.notify_one();
    }

    void Wait(CWorkGroup& group) {
        std::unique_lock lock(m_lock);
        while (group.m_unfinished > 0) {
            const auto own = std::find_if(m_queue.begin(), m_queue.end(),
                                          [&group](const CTask& t) { return t.group == &group; });
            if (own == m_queue.end()) {
                // The group's last tasks are running: watch for their end
                // before sleeping, as the workers watch the queue.
                lock.unlock();
                const auto until = std::chrono::steady_clock::now() + kWatch;
                while (group.m_unfinished.load(std::memory_order_relaxed) > 0 &&
                       std::chrono::steady_clock::now() < until)
                    std::this_thread::yield();
                lock.lock();
                if (group.m_unfinished > 0)
                    m_done.wait(lock);
                continue;
            }
            std::function<void()> task = std::move(own->run);
            m_queue.erase(own);
            m_queued.store(m_queue.size(), std::memory_order_relaxed);
            lock.unlock();
            Run(task);
            lock.lock();
            --group.m_unfinished;
        }
    }

    void SetLimit(int limit) {
        const std::lock_guard lock(m_lock);
        m_limit = std::clamp(limit, 0, kMostWorkers);
        m_wake.notify_all();
    }

    int Limit() {
        const std::lock_guard lock(m_lock);
        return m_limit;
    }

private:
    static constexpr int kMostWorkers = 7;
    static constexpr auto kWatch = std::chrono::microseconds(500);

    struct CTask {
        CWorkGroup* group;
        std::function<void()> run;
    };

    CWorkPool() {
        const int cores = int(std::thread::hardware_concurrency());
        m_limit = std::clamp(cores - 1, 0, kMostWorkers);
    }

    // A task that throws has no one to report to.
    static void Run(const std::function<void()>& task) noexcept { task(); }

    // Starts workers up to the limit, under the lock; false when there are
    // none to hand a task to.
    bool StartWorkers() {
        while (int(m_workers.size()) < m_limit && !m_cannotStart) {
            try {
                const int index = int(m_workers.size());
                m_workers.emplace_back([this, index] { Work(index); });
            } catch (const std::system_error&) {
                m_cannotStart = true;
            }
        }
        return std::min(int(m_workers.size()), m_limit) > 0;
    }

    void Work(int index) {
        std::unique_lock lock(m_lock);
        for (;;) {
            const auto ready = [&] { return index < m_limit && !m_queue.empty(); };
            if (!ready()) {
                // A pass often follows the one before within a fraction of
                // a millisecond; waking a sleeping thread costs tens of
                // microseconds, so a worker watches the queue for a while
                // before it sleeps.
                lock.unlock();
                const auto until = std::chrono::steady_clock::now() + kWatch;
                while (m_queued.load(std::memory_order_relaxed) == 0 &&
                       std::chrono::steady_clock::now() < until)
                    std::this_thread::yield();
                lock.lock();
                m_wake.wait(lock, ready);
            }
            CTask task = std::move(m_queue.front());
            m_queue.erase(m_queue.begin());
            m_queued.store(m_queue.size(), std::memory_order_relaxed);
            lock.unlock();
            Run(task.run);
            task.run = nullptr; // its captures go before the owner may leave Wait
            lock.lock();
            if (--task.group->m_unfinished == 0)
                m_done.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake; // workers: a task was queued
    std::condition_variable m_done; // owners: a group's last task finished
    std::vector<CTask> m_queue;     // in order; its room is kept, so queueing allocates nothing
    std::atomic<size_t> m_queued{0}; // m_queue's size, for the workers that watch it unlocked
    std::vector<std::thread> m_workers;
    int m_limit = 0;
    bool m_cannotStart = false;
};

CWorkGroup::~CWorkGroup() {
    Wait();
}

void CWorkGroup::Start(std::function<void()> task) {
    CWorkPool::Shared().Start(*this, std::move(task));
}

void CWorkGroup::Wait() {
    CWorkPool::Shared().Wait(*this);
}

void RunParts(int count, const std::function<void(int)>& job) {
    CWorkGroup group;
    if (count > 1)
        CWorkPool::Shared().StartParts(group, count, job);
    if (count > 0)
        job(0);
    group.Wait();
}

void RunBands(int parts, int rows, const std::function<void(int, int, int)>& job) {
    const auto band = [&](int b) {
        job(int(int64_t(rows) * b / parts), int(int64_t(rows) * (b + 1) / parts), b);
    };
    if (parts == 1)
        band(0);
    else
        RunParts(parts, band);
}

void SetWorkerLimit(int limit) {
    CWorkPool::Shared().SetLimit(limit);
}

int WorkerLimit() {
    return CWorkPool::Shared().Limit();
}
