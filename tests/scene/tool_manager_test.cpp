/*
 * Checks how the tool manager finds and switches tools, some of which are groups holding member
 * tools. The logging tools append to one shared string, so a test can compare the exact order of
 * activations and deactivations. An index code names either a toolbox entry or a member inside a
 * group, and selecting by id or by code leads to a current top-level entry.
 */
#include "scene/tool_manager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes "-id" when deactivated and "+id" when activated.
template <class Base> class CLogging : public Base {
public:
    CLogging(int32_t id, std::string& log) : Base(id), m_log(log) {}
    // This replaces the base's own activation, so a logging group writes its own id only. The
    // explicit this is needed because GetId comes from a base that depends on the template
    // parameter.
    void Activate() override { m_log += "+" + std::to_string(this->GetId()); }
    void Deactivate() override { m_log += "-" + std::to_string(this->GetId()); }

private:
    std::string& m_log;
};
using CLoggingTool = CLogging<CTool>;
using CLoggingGroup = CLogging<CToolGroup>;

// Toolbox: 0 ARROW, 1 a group {611, 3168, MASK again as 611}, 2 PAINTER, 3
// a group whose own id is also a member's id.
class ToolManager : public ::testing::Test {
protected:
    void SetUp() override {
        tools.AddTool(std::make_unique<CLoggingTool>(kToolSelection, log));
        auto group = std::make_unique<CLoggingGroup>(900, log);
        group->AddMember(std::make_unique<CLoggingTool>(kToolMask, log));
        group->AddMember(std::make_unique<CLoggingTool>(kToolBlur, log));
        tools.AddTool(std::move(group));
        tools.AddTool(std::make_unique<CLoggingTool>(kToolPainter, log));
        auto same = std::make_unique<CLoggingGroup>(kToolSimControl, log);
        same->AddMember(std::make_unique<CLoggingTool>(700, log));
        same->AddMember(std::make_unique<CLoggingTool>(kToolSimControl, log));
        tools.AddTool(std::move(same));
    }

    // Declared before the tools, so it is destroyed after them and their references to it stay
    // valid.
    std::string log;
    CToolManager tools;
};

} // namespace

TEST_F(ToolManager, IndexCodesNameTopLevelToolsAndGroupMembers) {
    // A member's code is 1000 + 1000 * entry + member: kToolBlur, member 1 of entry 1, is 2001.
    const std::pair<int32_t, int> cases[] = {
        {kToolSelection, 0},
        {kToolMask, 1000 + 1000 * 1 + 0},
        {kToolBlur, 1000 + 1000 * 1 + 1},
        {900, 1},
        {kToolPainter, 2},
        // Members are searched before the group of the same id.
        {kToolSimControl, 1000 + 1000 * 3 + 1},
        {700, 1000 + 1000 * 3 + 0},
        {12345, -1},
    };
    for (const auto& [id, code] : cases)
        EXPECT_EQ(tools.FindToolIndex(id), code) << id;
    EXPECT_EQ(tools.FindTool(kToolBlur)->GetId(), kToolBlur);
    EXPECT_EQ(tools.FindTool(kToolSimControl)->GetSubToolCount(), 0) << "the member, not the group";
    EXPECT_EQ(tools.FindTool(12345), nullptr);
}

TEST_F(ToolManager, SelectingAMemberMakesItsGroupCurrentWithTheMemberActive) {
    EXPECT_EQ(tools.GetCurrentTool()->GetId(), kToolSelection);
    tools.SelectToolById(kToolBlur);
    EXPECT_EQ(tools.GetCurrentIndex(), 1);
    auto* group = dynamic_cast<CToolGroup*>(tools.GetCurrentTool());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetActiveMember()->GetId(), kToolBlur);

    tools.SelectToolById(kToolPainter);
    tools.SelectToolById(kToolSelection);
    // Adding the first tool made it current without a "+315". The old entry is deactivated before
    // the new one is activated, and choosing the member logs its group, 900.
    EXPECT_EQ(log, "-315+900-900+322-322+315");
}

TEST_F(ToolManager, CodesThatNameNoToolChangeNothing) {
    // The toolbox has entries 0 to 3. 2002 asks for a third member of a group of two, 1000 for a
    // member of a plain tool, and 10000 for entry 9.
    for (int code : {-1, 4, 99, 999, 1000 + 1000 * 1 + 2, 1000 + 1000 * 0, 1000 + 1000 * 9})
        tools.SelectTool(code);
    EXPECT_EQ(tools.GetCurrentIndex(), 0);
    // An empty log shows that the current tool was not even deactivated and activated again.
    EXPECT_EQ(log, "");
}

TEST(ToolManagerEmpty, WithoutToolsNothingIsCurrentAndSelectingDoesNothing) {
    CToolManager tools;
    EXPECT_EQ(tools.GetCurrentTool(), nullptr);
    EXPECT_EQ(tools.FindToolIndex(kToolSelection), -1);
    // Code 0 names the first entry, which an empty toolbox lacks.
    tools.SelectTool(0);
    EXPECT_EQ(tools.GetCurrentTool(), nullptr);
}
