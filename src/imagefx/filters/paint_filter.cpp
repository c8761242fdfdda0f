/*
 * Filters a copy of the source picture and publishes the finished copy under a lock, either on the
 * calling thread or on a preview thread that sleeps until a request is pending. The source must be
 * set before the worker starts, because passes read it without the lock. Stopping joins the
 * thread, after which the caller may run passes itself.
 */
#include "imagefx/filters/paint_filter.h"

#include <utility>

CPaintFilter::~CPaintFilter() {
    StopWorker();
}

void CPaintFilter::SetSource(const CArgbImage& source) {
    m_source = source;
}

void CPaintFilter::Process() {
    m_work = m_source;
    if (m_work.HasPixels() && m_work.PixelCount() > 0)
        Filter(m_work);
}

void CPaintFilter::ProcessRequested() {
    {
        std::lock_guard lock(m_lock);
        TakeRequested();
    }
    Process();
    std::lock_guard lock(m_lock);
    // The work picture is made afresh from the source by the next pass.
    std::swap(m_result, m_work);
}

CArgbImage CPaintFilter::CopyResult() const {
    std::lock_guard lock(m_lock);
    return m_result;
}

void CPaintFilter::CopyResult(CArgbImage& into) const {
    std::lock_guard lock(m_lock);
    into = m_result;
}

void CPaintFilter::StartWorker(std::function<void(uint64_t pass)> posted) {
    // Assigning to a std::thread that is still joinable would end the program.
    StopWorker();
    m_posted = std::move(posted);
    {
        std::lock_guard lock(m_lock);
        m_stop = false;
        m_live = true;
        // The first preview is computed at once.
        m_pending = true;
        m_passes = 0;
    }
    m_worker = std::thread([this] { RunPreviewWorker(); });
}

void CPaintFilter::StopWorker() {
    if (!m_worker.joinable())
        return;
    {
        std::lock_guard lock(m_lock);
        // Set under the lock so that the worker cannot miss the wake between testing its condition
        // and falling asleep.
        m_stop = true;
        m_live = false;
    }
    m_wake.notify_one();
    m_worker.join();
    m_posted = nullptr;
}

bool CPaintFilter::PreviewLive() const {
    std::lock_guard lock(m_lock);
    return m_live;
}

bool CPaintFilter::Settled() const {
    std::lock_guard lock(m_lock);
    return !m_pending && !m_running;
}

uint64_t CPaintFilter::PassCount() const {
    std::lock_guard lock(m_lock);
    return m_passes;
}

void CPaintFilter::RunPreviewWorker() {
    for (;;) {
        {
            std::unique_lock lock(m_lock);
            // Requests made during a pass merge: values 5, 6 and 7 set meanwhile lead to one
            // further pass, with 7.
            m_wake.wait(lock, [this] { return m_stop || m_pending; });
            if (m_stop)
                return;
            // A request that arrives while this pass runs sets the flag
            // again, so it is never lost.
            m_pending = false;
            m_running = true;
            TakeRequested();
        }
        Process();
        uint64_t pass = 0;
        {
            std::lock_guard lock(m_lock);
            std::swap(m_result, m_work);
            m_running = false;
            pass = ++m_passes;
            // A pass overtaken by a stop is still published and counted, but not posted.
            if (m_stop)
                return;
        }
        if (m_posted)
            m_posted(pass);
    }
}
