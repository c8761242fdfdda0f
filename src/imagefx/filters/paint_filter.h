// The paint filters' common part: the pixels a filter works on, the
// parameters it was last asked for, and the preview worker that recomputes
// the picture on its own thread while the filter's dialog is open.
//
// Threads: the window thread hands parameters in (Request) and reads the
// finished picture (CopyResult); the worker takes the requested parameters
// as its current ones, runs Process without the lock and publishes the
// work image as the result. Only the window thread touches a Painter.
#pragma once

#include "foundation/raster/argb_image.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class CPaintFilter {
public:
    // The menu a filter's command sits in: the "Paint Fi&lter" menu itself,
    // or its "Color" sub-menu.
    enum MenuKind : int32_t { kMenuFilter = 0, kMenuColour = 1 };

    CPaintFilter() = default;
    // Stops the worker when it still runs.
    virtual ~CPaintFilter();
    CPaintFilter(const CPaintFilter&) = delete;
    CPaintFilter& operator=(const CPaintFilter&) = delete;

    virtual const char* GetName() const = 0;
    virtual int GetMenuKind() const = 0;
    // False for the filters that run at once, without a dialog.
    virtual bool HasDialog() const = 0;

    // The pixels to filter; set once, before the worker starts.
    void SetSource(const CArgbImage& source);
    const CArgbImage& Source() const { return m_source; }

    // Work image = source image, filtered with the current parameters.
    // Runs on the worker without the lock, and on the window thread once
    // the worker has stopped.
    void Process();

    // The window thread's pass after OK (or of a filter without a dialog):
    // current parameters = requested ones, Process, result = work image.
    void ProcessRequested();
    // The last finished picture, copied under the lock.
    CArgbImage CopyResult() const;
    // The same into a picture of the caller's, whose buffer is kept when
    // the size is the same.
    void CopyResult(CArgbImage& into) const;

    // Starts the preview thread and asks for a first pass at once. After
    // each pass the worker calls posted (on its own thread) with the pass's
    // number; the receiver must marshal it to the window thread.
    void StartWorker(std::function<void(uint64_t pass)> posted);
    // Stops and joins the worker; nothing to do when none runs. After it
    // returns no pass is running and none is posted.
    void StopWorker();
    // Whether previews are still wanted: false from StopWorker on, so that
    // a pass posted before the stop is not applied after it.
    bool PreviewLive() const;
    // Passes finished since the worker started.
    uint64_t PassCount() const;
    // No request waits and no pass runs: the result shows the requested
    // parameters (once a pass has run).
    bool Settled() const;

protected:
    // Filters the work image (already a copy of the source) in place with
    // the current parameters.
    virtual void Filter(CArgbImage& work) = 0;
    // Under the lock: current parameters = requested parameters.
    virtual void TakeRequested() = 0;

    // Changes the requested parameters under the lock and wakes the worker.
    template <class Change> void Request(Change&& change) {
        {
            std::lock_guard lock(m_lock);
            change();
            m_pending = true;
        }
        m_wake.notify_one();
    }
    // Reads the requested parameters under the lock.
    template <class Read> void ReadRequested(Read&& read) const {
        std::lock_guard lock(m_lock);
        read();
    }

private:
    void RunPreviewWorker();

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::thread m_worker;
    // Under m_lock.
    bool m_pending = false;
    bool m_stop = false;
    bool m_live = false;
    bool m_running = false;
    uint64_t m_passes = 0;
    CArgbImage m_result;

    // Written before the worker starts, then read only.
    CArgbImage m_source;
    // The worker's alone while it runs.
    CArgbImage m_work;
    std::function<void(uint64_t)> m_posted;
};

// A filter whose parameters are one block of type Params, compared with ==
// to decide that nothing new waits.
template <class Params> class CParamPaintFilter : public CPaintFilter {
public:
    explicit CParamPaintFilter(const Params& defaults = Params{})
        : m_current(defaults), m_requested(defaults) {}

    // The dialog's hand-over: the requested parameters, and a new pass.
    void SetParams(const Params& params) {
        Request([&] { m_requested = params; });
    }
    Params GetRequested() const {
        Params out{};
        ReadRequested([&] { out = m_requested; });
        return out;
    }

protected:
    void TakeRequested() override { m_current = m_requested; }
    // What Filter reads.
    const Params& Current() const { return m_current; }
    // Before the worker starts (dialog creation), without a lock.
    void ResetParams(const Params& params) {
        m_current = params;
        m_requested = params;
    }

private:
    Params m_current;
    Params m_requested;
};
