// The paint filters' preview worker: a run of requests converges on the
// last one, every finished pass is posted, and stopping joins the thread
// with nothing posted after it. Also built into the ThreadSanitizer run.
#include "imagefx/filters/paint_filter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// Every pixel becomes the value; the value is what a pass computed.
class CValueFill : public CParamPaintFilter<int> {
public:
    const char* GetName() const override { return "Value Fill"; }
    int GetMenuKind() const override { return kMenuFilter; }
    bool HasDialog() const override { return true; }

protected:
    void Filter(CArgbImage& work) override { work.Fill(uint32_t(Current())); }
};

// What the window thread would receive: the passes posted, in order.
class CPostBox {
public:
    void Post(uint64_t pass) {
        {
            std::lock_guard lock(m_lock);
            m_passes.push_back(pass);
        }
        m_changed.notify_all();
    }
    // Waits until the filter's result shows value (a guard against a hang,
    // not a timing: a pass takes microseconds).
    bool WaitForResult(const CPaintFilter& filter, uint32_t value) {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(60), [&] {
            const CArgbImage result = filter.CopyResult();
            return result.HasPixels() && result.Pixels()[0] == value;
        });
    }
    std::vector<uint64_t> Passes() {
        std::lock_guard lock(m_lock);
        return m_passes;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<uint64_t> m_passes;
};

CArgbImage Source() {
    CArgbImage image(RECT{0, 0, 64, 64});
    image.Fill(0);
    return image;
}

} // namespace

TEST(PaintFilterWorker, RapidRequestsConvergeOnTheLastOne) {
    CValueFill filter;
    filter.SetSource(Source());
    CPostBox box;
    filter.StartWorker([&box](uint64_t pass) { box.Post(pass); });
    for (int v = 1; v <= 500; ++v)
        filter.SetParams(v);
    ASSERT_TRUE(box.WaitForResult(filter, 500));
    EXPECT_TRUE(filter.Settled()) << "nothing waits once the last request is shown";
    filter.StopWorker();
    EXPECT_FALSE(filter.PreviewLive());
    const CArgbImage result = filter.CopyResult();
    for (size_t i = 0; i < result.PixelCount(); ++i)
        ASSERT_EQ(result.Pixels()[i], 500u);
    const std::vector<uint64_t> passes = box.Passes();
    ASSERT_FALSE(passes.empty());
    EXPECT_LE(passes.size(), 501u) << "at most one pass per request and the first";
    for (size_t i = 0; i < passes.size(); ++i)
        EXPECT_EQ(passes[i], i + 1) << "passes are posted in order, none twice";
    EXPECT_EQ(filter.PassCount(), passes.size());
}

TEST(PaintFilterWorker, TheFirstPassRunsWithoutARequest) {
    CValueFill filter;
    filter.SetParams(7); // before the worker: the dialog's starting values
    filter.SetSource(Source());
    CPostBox box;
    filter.StartWorker([&box](uint64_t pass) { box.Post(pass); });
    EXPECT_TRUE(box.WaitForResult(filter, 7));
    filter.StopWorker();
}

TEST(PaintFilterWorker, StoppingJoinsAndNothingIsPostedAfterwards) {
    for (int round = 0; round < 20; ++round) {
        CValueFill filter;
        filter.SetSource(Source());
        CPostBox box;
        filter.StartWorker([&box](uint64_t pass) { box.Post(pass); });
        EXPECT_TRUE(filter.PreviewLive());
        for (int v = 0; v < round; ++v)
            filter.SetParams(v);
        filter.StopWorker();
        const size_t posted = box.Passes().size();
        filter.SetParams(1000); // no worker: nothing runs
        filter.StopWorker();    // a second stop does nothing
        EXPECT_EQ(box.Passes().size(), posted);
        EXPECT_FALSE(filter.PreviewLive());
    }
}

TEST(PaintFilterWorker, AFilterDestroyedWhileItsWorkerRunsStopsIt) {
    CPostBox box;
    {
        CValueFill filter;
        filter.SetSource(Source());
        filter.StartWorker([&box](uint64_t pass) { box.Post(pass); });
        filter.SetParams(3);
    }
    const size_t posted = box.Passes().size();
    EXPECT_LE(posted, 2u);
}

TEST(PaintFilterWorker, OkAfterTheWorkerTakesTheLastRequest) {
    CValueFill filter;
    filter.SetSource(Source());
    filter.StartWorker({});
    filter.SetParams(41);
    filter.SetParams(42);
    filter.StopWorker();
    filter.ProcessRequested(); // the window thread's pass after OK
    EXPECT_EQ(filter.CopyResult().Pixels()[0], 42u);
}
