// The toolbox's entries in the tool manager: their order and codes, the
// start-up choice, the switching of tools and group members.
#include "tool_test_scene.h"
#include "tools/selection_tools.h"

#include <string>
#include <vector>

namespace {

// Logs activations ("+id") and deactivations ("-id") of a tool.
class CLoggingTool : public CTool {
public:
    CLoggingTool(int32_t id, std::string& log) : CTool(id), m_log(log) {}
    void Activate() override { m_log += "+" + std::to_string(GetId()); }
    void Deactivate() override { m_log += "-" + std::to_string(GetId()); }

private:
    std::string& m_log;
};

using ToolTable = ToolTest;

} // namespace

TEST_F(ToolTable, CodesOfTheToolboxEntries) {
    ASSERT_EQ(Tools().GetToolCount(), kToolboxEntryCount);
    const std::pair<int32_t, int> cases[] = {
        {kToolRect, 1000}, // the RECT group, found as its own first member
        {kToolEllipse, 1001},
        {kToolCurve, 2000},
        {kToolSelection, 10},
        {kToolPaintObject, 23},
        {kToolPainterEllipse, 14001},
        {kToolSaturation, 19003},
        {kToolPan, 6},
        {kToolZoomOut, 6001},
        {kToolSkirl, 20},
        {kToolAudio, 11},
        {kToolPainterFree, 14002}, // its own id, no longer hidden behind 325
        {12345, -1},
    };
    for (const auto& [id, code] : cases)
        EXPECT_EQ(Tools().FindToolIndex(id), code) << id;
    EXPECT_EQ(Tools().FindTool(12345), nullptr);
    EXPECT_EQ(Tools().GetAt(kToolboxEntryCount), nullptr);
    EXPECT_EQ(Tools().GetAt(-1), nullptr);
}

TEST_F(ToolTable, TheProgramStartsWithTheSelectionTool) {
    EXPECT_EQ(Tools().GetCurrentIndex(), 10);
    EXPECT_EQ(Tools().GetCurrentTool()->GetId(), kToolSelection);
    // Pixel groups carry the flag on their members.
    EXPECT_TRUE(Tools().FindTool(kToolBlur)->IsPixelTool());
    EXPECT_TRUE(Tools().FindTool(kToolMask)->IsPixelTool());
    // The paint tools work on Painter pixels.
    for (int32_t id : {kToolPainter, kToolPainterErase, kToolPainterFill, kToolColorAbsorb,
                       kToolBlur, kToolClone, kToolGun}) {
        EXPECT_TRUE(Tools().FindTool(id)->IsPixelTool()) << id;
    }
}

// Every entry of the toolbox, and every member of a group, is a tool with
// its picture.
TEST_F(ToolTable, EveryEntryAndMemberHasItsPicture) {
    int tools = 0;
    for (int i = 0; i < Tools().GetToolCount(); ++i) {
        CTool* entry = Tools().GetAt(i);
        ASSERT_NE(entry, nullptr) << i;
        std::vector<CTool*> members{entry};
        if (auto* group = dynamic_cast<CToolGroup*>(entry)) {
            members.clear();
            for (int m = 0; CTool* member = group->GetSubTool(m); ++m)
                members.push_back(member);
        }
        for (CTool* tool : members) {
            ++tools;
            EXPECT_FALSE(tool->GetPictureWord().empty()) << tool->GetId();
        }
    }
    EXPECT_GT(tools, Tools().GetToolCount()) << "the groups' members were visited";
    auto* imageFx = dynamic_cast<CNamedTool*>(Tools().FindTool(kToolImageEffectEdit));
    ASSERT_NE(imageFx, nullptr);
    EXPECT_EQ(imageFx->GetToolIdWord(), "IMAGE_FX");
    EXPECT_EQ(imageFx->GetDisplayName(), "Image FX Edit Tool");
    EXPECT_EQ(imageFx->GetHelpText(),
              "Modify Image FX Effect's Visual Features of the Selected Object");
}

TEST_F(ToolTable, MemberCodesSwitchTheMemberAndTheEntry) {
    Tools().SelectTool(1000);
    EXPECT_EQ(Tools().GetCurrentIndex(), 0);
    auto* group = dynamic_cast<CToolGroup*>(Tools().GetCurrentTool());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetActiveMember()->GetId(), kToolRect);
    Tools().SelectTool(3001);
    EXPECT_EQ(Tools().GetCurrentIndex(), 2);
    group = dynamic_cast<CToolGroup*>(Tools().GetCurrentTool());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetActiveMember()->GetId(), kToolTextArrange);
    // Members out of range and codes of no entry change nothing.
    for (int code : {3009, 1000 + 1000 * 30, 99, -4})
        Tools().SelectTool(code);
    EXPECT_EQ(Tools().GetCurrentIndex(), 2);
    EXPECT_EQ(group->GetSubTool(3), nullptr);
    EXPECT_EQ(group->GetSubTool(-1), nullptr);
}

TEST(ToolManagerSwitching, SetCurrentToolDeactivatesOnlyOnAChange) {
    std::string log;
    CToolManager tools;
    tools.AddTool(std::make_unique<CLoggingTool>(1, log));
    auto group = std::make_unique<CToolGroup>(2);
    group->AddMember(std::make_unique<CLoggingTool>(2, log));
    group->AddMember(std::make_unique<CLoggingTool>(3, log));
    tools.AddTool(std::move(group));

    tools.SetCurrentTool(1);
    tools.SetCurrentTool(1); // once more: activated again, not deactivated
    // A member chosen from the menu of the current group.
    tools.GetCurrentTool()->OnSubCommand(1);
    tools.GetCurrentTool()->OnSubCommand(1);
    tools.SetCurrentTool(7); // out of range: no tool current
    EXPECT_EQ(log, "-1+2+2-2+3-3");
    EXPECT_EQ(tools.GetCurrentIndex(), -1);
    EXPECT_EQ(tools.GetCurrentTool()->GetId(), 1) << "falls back to entry 0";
    EXPECT_TRUE(tools.GetAt(1)->OnButtonHeld()) << "a group opens its member menu";
    EXPECT_FALSE(tools.GetAt(0)->OnButtonHeld());
}

TEST(ToolTableProfile, AnyProfileIndexStartsWithTheSelectionTool) {
    RegisterBuiltins();
    for (int profile : {kDefaultToolIndex, 6, 99, -3}) {
        CSceneManager scene(SceneSettingsFiles::Ignore);
        CToolServices services;
        CToolSite site(scene, services);
        BuildTools(scene.GetToolManager(), site, profile);
        EXPECT_EQ(scene.GetToolManager().GetCurrentIndex(), 10) << profile;
    }
}

TEST_F(ToolTable, TheDeleteKeyDeletesOnlyUnderTheImageEffectTool) {
    EXPECT_FALSE(Tools().OnDeleteKey());
    Tools().SelectToolById(kToolImageEffectEdit);
    EXPECT_TRUE(Tools().OnDeleteKey());
}
