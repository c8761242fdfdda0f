// Simulated-control figures drawn off screen: the stored picture where the
// control stands, and upright, unscaled and without effect while the
// maker's tool is current.
#include "builtins/builtins.h"
#include "figures/editing/tool_ids.h"
#include "foundation/raster/argb_image.h"
#include "scene/frame_renderer.h"
#include "scene/scene_manager.h"
#include "scene/tool_manager.h"
#include "simctl/sim_control_object.h"
#include "simctl/sim_standard_kinds.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kPage = 0xFF000000u;

// A control whose left half is red and right half blue.
class CHalvesControl : public ISimControlCapture {
public:
    POINT GetWindowSize() const override { return POINT{40, 20}; }
    bool GrabPixels(std::vector<uint32_t>& pixels) override {
        pixels.resize(40 * 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                pixels[size_t(y) * 40 + x] = x < 20 ? 0x00FF0000u : 0x000000FFu;
        return true;
    }
    bool GetWindowRegion(std::vector<uint8_t>&) override { return false; }
};

class SimControlRender : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterBuiltins();
        scene.SetCanvasSize(POINT{128, 96});
        scene.GetProjectSettings()[ProjectWord::FillColor] = int32_t(kPage);
        ASSERT_TRUE(scene.AttachWindow(nullptr, 128, 96)) << "no off-screen OpenGL context";
        auto group = std::make_unique<CToolGroup>(kToolSimControl);
        group->AddMember(std::make_unique<CTool>(kToolSimControl));
        scene.GetToolManager().AddTool(std::move(group));
        scene.GetToolManager().AddTool(std::make_unique<CTool>(kToolSelection));
        auto made = std::make_unique<CSimControlObject>();
        auto item = std::make_unique<CSimButtonItem>();
        item->rect = RECT{44, 38, 44, 38};
        made->SetItem(std::move(item));
        CHalvesControl control;
        made->RecenterOnWindow(control);
        made->SetSpan(0, 10);
        figure = made.get();
        scene.AddObject(std::move(made));
    }

    uint32_t At(int x, int y) {
        CArgbImage frame(RECT{0, 0, 128, 96});
        EXPECT_TRUE(scene.GetFrameRenderer()->RenderFrame(0, frame));
        return frame.Row(y)[x] | 0xFF000000u;
    }

    CSceneManager scene{SceneSettingsFiles::Ignore};
    CSimControlObject* figure = nullptr;
};

} // namespace

TEST_F(SimControlRender, ThePictureStandsWhereTheControlIs) {
    EXPECT_EQ(At(46, 48), kRed);
    EXPECT_EQ(At(81, 48), kBlue);
    EXPECT_EQ(At(40, 48), kPage);
    EXPECT_EQ(At(90, 48), kPage);
}

TEST_F(SimControlRender, TheMakersToolShowsTheControlUpright) {
    // Turned half round: the blue half comes to the left.
    figure->GetTransform().angle = 180.0f;
    scene.GetToolManager().SelectToolById(kToolSelection);
    ASSERT_FALSE(scene.IsSimControlToolActive());
    EXPECT_EQ(At(46, 48), kBlue);
    EXPECT_EQ(At(81, 48), kRed);
    // Doubled as well: the control no longer shows as it stands.
    figure->GetTransform().scale = CFPoint(2.0f, 2.0f);
    EXPECT_NE(At(46, 48), kRed);

    scene.GetToolManager().SelectToolById(kToolSimControl);
    ASSERT_TRUE(scene.IsSimControlToolActive());
    EXPECT_EQ(At(46, 48), kRed);
    EXPECT_EQ(At(81, 48), kBlue);
    EXPECT_EQ(At(40, 48), kPage);
    EXPECT_EQ(At(90, 48), kPage);
    // The figure keeps its own transform and effect.
    EXPECT_EQ(figure->GetTransform().angle, 180.0f);
    EXPECT_EQ(figure->GetTransform().scale.x, 2.0f);
    ASSERT_NE(figure->GetFormEffect(), nullptr);

    scene.GetToolManager().SelectToolById(kToolSelection);
    EXPECT_NE(At(46, 48), kRed);
}
