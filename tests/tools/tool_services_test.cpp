// Two tool sites in one process, each with the services of its own program:
// a tool reaches the panels and the next-action offer of its own site only.
#include "tool_test_scene.h"

#include <vector>

namespace {

// The test's own scene and site are the first program's; a second program
// runs beside it with its own scene, site and services.
class ToolServices : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        services.panelPresenter = &panels;
        services.mediaPanels = &panels;
        services.offerNextAction = [this] { ++offers; };
        otherServices.panelPresenter = &otherPanels;
        otherServices.mediaPanels = &otherPanels;
        otherServices.offerNextAction = [this] { ++otherOffers; };
        BuildTools(other.GetToolManager(), otherSite);
        panels = {};
        otherPanels = {};
    }

    CRecordingPanels panels;
    int offers = 0;
    CSceneManager other{SceneSettingsFiles::Ignore};
    CToolServices otherServices;
    CToolSite otherSite{other, otherServices};
    CRecordingPanels otherPanels;
    int otherOffers = 0;
};

} // namespace

TEST_F(ToolServices, EachSiteReachesTheServicesOfItsOwnProgram) {
    Tools().SelectToolById(kToolRect);
    EXPECT_EQ(panels.shown, std::vector<int32_t>{kToolRect});
    EXPECT_TRUE(otherPanels.shown.empty());

    other.GetToolManager().SelectToolById(kToolText);
    Tools().SelectToolById(kToolText);
    EXPECT_EQ(panels.hidden, std::vector<int32_t>{kToolRect});
    EXPECT_EQ(panels.shown, (std::vector<int32_t>{kToolRect, kToolText}));
    EXPECT_EQ(otherPanels.shown, std::vector<int32_t>{kToolText});
    EXPECT_TRUE(otherPanels.hidden.empty());

    // A new rectangle offers the next action in its own program alone.
    Tools().SelectToolById(kToolRect);
    Drag(POINT{40, 30}, POINT{160, 120});
    ASSERT_EQ(scene.GetObjectCount(), 1);
    EXPECT_EQ(offers, 1);
    EXPECT_EQ(otherOffers, 0);

    // The movie tool without a file asks its own program for one.
    Tools().SelectToolById(kToolVideo);
    Drag(POINT{40, 30}, POINT{160, 120});
    EXPECT_EQ(panels.choices, std::vector<int32_t>{kToolVideo});
    EXPECT_TRUE(otherPanels.choices.empty());
    EXPECT_EQ(scene.GetObjectCount(), 1);
}

TEST_F(ToolServices, EmptySlotsLeaveTheToolsWorking) {
    services = CToolServices{};
    for (int32_t id : {kToolRect, kToolText, kToolVideo})
        Tools().SelectToolById(id);
    Tools().SelectToolById(kToolRect);
    Drag(POINT{40, 30}, POINT{160, 120});
    EXPECT_EQ(scene.GetObjectCount(), 1);
    EXPECT_EQ(offers, 0);
}
