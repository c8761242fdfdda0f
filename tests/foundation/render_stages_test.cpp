#include "foundation/gl/render_stages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

void Wait(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

TEST(RenderStages, ANestedStageIsChargedToItselfOnlyAndTheOuterGoesOnAfterIt) {
    ResetRenderStageTimes();
    const auto start = std::chrono::steady_clock::now();
    {
        const CRenderStageScope effects(RenderStage::Effects);
        Wait(5);
        {
            const CRenderStageScope upload(RenderStage::Upload);
            Wait(40);
        }
        Wait(5);
    }
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const CRenderStageTimes t = GetRenderStageTimes();
    EXPECT_GE(t[RenderStage::Upload], 0.040);
    EXPECT_GE(t[RenderStage::Effects], 0.010);
    // The effects stage holds its own time, not the upload inside it: were
    // the upload charged to both, the stages would add up to more than the
    // time that passed (however long a loaded machine made the waits).
    EXPECT_LE(t.Total(), elapsed);
    EXPECT_EQ(t[RenderStage::Rasterise], 0.0);
    EXPECT_DOUBLE_EQ(t.Total(), t[RenderStage::Effects] + t[RenderStage::Upload]);

    ResetRenderStageTimes();
    EXPECT_EQ(GetRenderStageTimes().Total(), 0.0);
}

TEST(RenderStages, EachThreadKeepsItsOwnTotals) {
    ResetRenderStageTimes();
    std::thread worker([] {
        const CRenderStageScope draw(RenderStage::Draw);
        Wait(20);
    });
    worker.join();
    double readerDraw = -1;
    std::thread reader([&] {
        {
            const CRenderStageScope draw(RenderStage::Draw);
            Wait(1);
        }
        readerDraw = GetRenderStageTimes()[RenderStage::Draw];
    });
    reader.join();
    EXPECT_GT(readerDraw, 0.0);
    EXPECT_LT(readerDraw, 0.015) << "the worker's 20 ms must not show on another thread";
    EXPECT_EQ(GetRenderStageTimes().Total(), 0.0);
}
