// A few worker threads, started on first use and kept for the program's
// life, that run the parts of a pixel pass beside the thread that asked.
//
// Work is handed over in groups. A group's owner starts tasks and waits for
// them; while it waits it runs the group's tasks no worker has taken yet, so
// a group always finishes, even with every worker busy with another thread's
// group or with no worker at all. Which thread runs a task is left open:
// tasks must write only their own outputs, so that the result does not
// depend on it.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

class CWorkGroup {
public:
    CWorkGroup() = default;
    // Waits for the tasks still running.
    ~CWorkGroup();
    CWorkGroup(const CWorkGroup&) = delete;
    CWorkGroup& operator=(const CWorkGroup&) = delete;

    // Queues task for a worker; with no worker it runs here and now.
    void Start(std::function<void()> task);
    // Runs the group's tasks no worker has taken, then waits for the rest.
    void Wait();

private:
    friend class CWorkPool;
    // Changed under the pool's lock; read without it by the owner that
    // watches for the end.
    std::atomic<size_t> m_unfinished{0};
};

// Runs job(0) .. job(count - 1), job(0) on this thread and the others where
// workers are free, and returns when all are done.
void RunParts(int count, const std::function<void(int)>& job);
// Rows 0 .. rows - 1 cut into parts bands of nearly equal size, the same
// whatever the workers: job(first row, end row, band) for each, as
// RunParts runs them (all on this thread for one part).
void RunBands(int parts, int rows, const std::function<void(int, int, int)>& job);

// The most workers the pool uses: 0 runs every task on the thread that
// waits for it. The pool starts with the processor's cores less one, at
// most seven. Threads already started stay, idle.
void SetWorkerLimit(int limit);
int WorkerLimit();
