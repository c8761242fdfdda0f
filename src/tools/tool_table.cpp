/*
 * Fills a tool manager with the toolbox, one AddTool call per entry, so the order of the calls is
 * the order of the entries. Members collects tools into a vector and Group wraps that vector into
 * a single entry. The manager ends up owning the tools, while each tool built with the site must
 * not outlive it. The current tool is chosen last, once the entries exist.
 */
#include "tools/tool_table.h"

#include "tools/curve_tools.h"
#include "tools/effect_tools.h"
#include "tools/extract/extract_object_tool.h"
#include "tools/extract/icon_extract_tool.h"
#include "tools/media_tools.h"
#include "tools/paint/paint_tools.h"
#include "tools/paint/selection_area_tools.h"
#include "tools/paint_object_tool.h"
#include "tools/selection_tools.h"
#include "tools/shape_template_tool.h"
#include "tools/shape_tools.h"
#include "tools/sim_control_tool.h"
#include "tools/text_tools.h"
#include "tools/view_tools.h"

namespace {

// A group of the tools given, in order.
std::unique_ptr<CToolGroup> Group(std::vector<std::unique_ptr<CTool>> members) {
    // The first member lends the group its id and picture word, so the list must not be empty.
    // Both are read before the loop below moves the members out.
    auto group =
        std::make_unique<CToolGroup>(members.front()->GetId(), members.front()->GetPictureWord());
    for (auto& member : members)
        group->AddMember(std::move(member));
    return group;
}

// A braced vector initialiser would have to copy its elements, which unique_ptr forbids, so the
// tools are moved in one at a time. The comma fold keeps them in argument order.
template <typename... Tools>
std::vector<std::unique_ptr<CTool>> Members(std::unique_ptr<Tools>... tools) {
    std::vector<std::unique_ptr<CTool>> members;
    (members.push_back(std::move(tools)), ...);
    return members;
}

} // namespace

void BuildTools(CToolManager& manager, CToolSite& site, int profileIndex) {
    // Start from an empty manager, so that building twice does not double the entries.
    manager.RemoveAll();
    manager.AddTool(Group(
        Members(std::make_unique<CRectangleTool>(site), std::make_unique<CElipseTool>(site),
                std::make_unique<CStarTool>(site), std::make_unique<CSpecialGraphicTool>(site))));
    manager.AddTool(
        Group(Members(std::make_unique<CCurveTool>(site), std::make_unique<CFreeHandLineTool>(site),
                      std::make_unique<CFreeHandShapeTool>(site))));
    manager.AddTool(
        Group(Members(std::make_unique<CTextTool>(site), std::make_unique<CTextArrangeTool>(site),
                      std::make_unique<CFigureTextTool>(site))));
    manager.AddTool(std::make_unique<CFormEffectEditTool>(site));
    manager.AddTool(std::make_unique<CImageEffectEditTool>(site));
    {
        auto zoom = std::make_unique<CToolGroup>(kToolZoomIn, "ZOOMIN");
        zoom->AddMember(std::make_unique<CZoomInTool>(site));
        zoom->AddMember(std::make_unique<CZoomOutTool>(site));
        manager.AddTool(std::move(zoom));
    }
    manager.AddTool(std::make_unique<CPanTool>(site));
    manager.AddTool(Group(
        Members(std::make_unique<CMaskTool>(site), std::make_unique<CExtractObjectTool>(site))));
    manager.AddTool(Group(Members(std::make_unique<CSimControlTool>(site),
                                  std::make_unique<CIconExtractTool>(site))));
    // The tenth entry, index 9, which kDefaultToolIndex names; adding or removing an entry above
    // this one means changing that constant.
    manager.AddTool(Group(
        Members(std::make_unique<CImageObjectTool>(site), std::make_unique<CMovieTool>(site))));
    manager.AddTool(std::make_unique<CArrowTool>(site));
    manager.AddTool(std::make_unique<CAudioTool>(site));
    // These four are made ahead of their places because absorb needs pointers to the other three.
    // Link must come before the moves, since get() returns null afterwards; the tools themselves
    // stay at the same address when ownership passes to the manager.
    auto brush = std::make_unique<CBrushTool>(site);
    auto fill = std::make_unique<CFillTool>(site);
    auto gun = std::make_unique<CGunTool>(site);
    auto absorb = std::make_unique<CAbsorbTool>(site);
    absorb->Link(brush.get(), fill.get(), gun.get());
    manager.AddTool(std::move(brush));
    manager.AddTool(Group(Members(std::make_unique<CShapeSelectionTool>(site, false),
                                  std::make_unique<CShapeSelectionTool>(site, true),
                                  std::make_unique<CFreeSelectionTool>(site),
                                  std::make_unique<CCurveSelectionTool>(site),
                                  std::make_unique<CLineSelectionTool>(site, false),
                                  std::make_unique<CLineSelectionTool>(site, true))));
    manager.AddTool(std::make_unique<CMagicWoodTool>(site));
    manager.AddTool(std::make_unique<CEreaseTool>(site));
    manager.AddTool(std::move(fill));
    manager.AddTool(std::move(absorb));
    manager.AddTool(Group(
        Members(std::make_unique<CBlurTool>(site), std::make_unique<CLightTool>(site),
                std::make_unique<CCloneTool>(site), std::make_unique<CSaturationTool>(site))));
    manager.AddTool(std::move(gun));
    manager.AddTool(std::make_unique<CSkirlTool>(site));
    manager.AddTool(std::make_unique<CSelectionTransformTool>(site));
    manager.AddTool(std::make_unique<CSelectionMoveTool>(site));
    manager.AddTool(std::make_unique<CPaintObjectTool>(site));

    // The order matters: the profile's entry is made current first and the selection tool then
    // takes over. The selection tool is looked up by id, so it may stand anywhere in the table.
    manager.SetCurrentTool(profileIndex);
    manager.SelectTool(manager.FindToolIndex(kToolSelection));
}
