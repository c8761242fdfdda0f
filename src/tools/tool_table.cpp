#include "tools/tool_table.h"

#include "tools/media_tools.h"
#include "tools/selection_tools.h"
#include "tools/view_tools.h"

#include <initializer_list>

namespace {

struct CMemberEntry {
    int32_t id;
    const char* toolId;
    const char* displayName;
};

// A group of entries whose tools are not built yet, but for the members
// given by make.
std::unique_ptr<CToolGroup> Group(std::initializer_list<CMemberEntry> members,
                                  bool pixelTools = false) {
    auto group = std::make_unique<CToolGroup>(members.begin()->id, members.begin()->toolId);
    for (const CMemberEntry& member : members)
        group->AddMember(std::make_unique<CUnbuiltTool>(member.id, member.toolId,
                                                        member.displayName, pixelTools));
    return group;
}

std::unique_ptr<CTool> Unbuilt(int32_t id, const char* toolId, const char* displayName) {
    return std::make_unique<CUnbuiltTool>(id, toolId, displayName);
}

} // namespace

void BuildTools(CToolManager& manager, CToolSite& site, int profileIndex) {
    manager.RemoveAll();
    manager.AddTool(Group({{kToolRect, "RECT", "Create Rectangle Object"},
                           {kToolEllipse, "ELIPSE", "Create Elipse Object"},
                           {kToolStar, "STAR", "Star"},
                           {kToolSpecialGraph, "SPECIAL_GRAPH", "Special Graphics"}}));
    manager.AddTool(Group({{kToolCurve, "CURVE", "Create or edit curve object"},
                           {kToolArbLine, "ARBLINE", "Free Hand Line"},
                           {kToolFreeHand, "FREEHAND", "Free Hand Shape"}}));
    manager.AddTool(Group({{kToolText, "TEXT", "Create Text Object"},
                           {kToolTextArrange, "ARTTEXT", "Modify Text Arrange"},
                           {kToolFigureTextEdit, "FIGURE_EDIT", "Edit Text Figure"}}));
    manager.AddTool(Unbuilt(kToolFormEffectEdit, "FFD", "Form Effect Edit Tool"));
    manager.AddTool(Unbuilt(kToolImageEffectEdit, "IMAGE_FX", "Image FX Edit Tool"));
    {
        auto zoom = std::make_unique<CToolGroup>(kToolZoomIn, "ZOOMIN");
        zoom->AddMember(std::make_unique<CZoomInTool>(site));
        zoom->AddMember(std::make_unique<CZoomOutTool>(site));
        manager.AddTool(std::move(zoom));
    }
    manager.AddTool(std::make_unique<CPanTool>(site));
    manager.AddTool(Group({{kToolMask, "MASK", "Object Mask Tool"},
                           {kToolExtractObject, "MAT", "Extract Object From Image Tool"}},
                          true));
    manager.AddTool(Group({{kToolSimControl, "SC", "Simulate Control Tool"},
                           {kToolIconExtract, "IE", "Icon Extract Tool"}}));
    {
        auto media = std::make_unique<CToolGroup>(kToolImage, "IMAGE");
        media->AddMember(std::make_unique<CImageObjectTool>(site));
        media->AddMember(std::make_unique<CMovieTool>(site));
        manager.AddTool(std::move(media));
    }
    manager.AddTool(std::make_unique<CArrowTool>(site));
    manager.AddTool(std::make_unique<CAudioTool>(site));
    manager.AddTool(Unbuilt(kToolPainter, "PAINTER", "Paint Brush Tool"));
    manager.AddTool(Group({{kToolPainterClip, "PAINTER_CLIP", "Rectangle Selection"},
                           {kToolPainterEllipse, "PAINTER_ELIPSE", "Elipse Selection"},
                           {kToolPainterFree, "PAINTER_FREE", "Free Draw Selection"},
                           {kToolPainterPoly, "PAINTER_POLY", "Curve Selection"},
                           {kToolPainterHLine, "PAINTER_HLine", "Horizonal Line Selection"},
                           {kToolPainterVLine, "PAINTER_VLine", "Vertical Line Selection"}},
                          true));
    manager.AddTool(Unbuilt(kToolMagicWand, "PAINTER_MAGICHOOD", "Magic Wand Selection"));
    manager.AddTool(Unbuilt(kToolPainterErase, "PAINTER_EREASE", "Erase Tool"));
    manager.AddTool(Unbuilt(kToolPainterFill, "PAINTER_FILL", "Fill Tool"));
    manager.AddTool(Unbuilt(kToolColorAbsorb, "PAINTER_ABSORB", "Color Picker Tool"));
    manager.AddTool(Group({{kToolBlur, "BLUR", "Blur Tool"},
                           {kToolLight, "LIGHT", "Light Tool"},
                           {kToolClone, "CLONE", "Clone Tool"},
                           {kToolSaturation, "SATURATION", "Saturation Tool"}},
                          true));
    manager.AddTool(Unbuilt(kToolGun, "GUN", "Spray Gun Tool"));
    manager.AddTool(std::make_unique<CSkirlTool>(site));
    manager.AddTool(Unbuilt(kToolPainterTotalForm, "PAINTER_TOTAL_FORM", "Selection Form Tool"));
    manager.AddTool(Unbuilt(kToolPainterMove, "PAINTER_SA_MOVE", "Selection Move Tool"));
    manager.AddTool(Unbuilt(kToolPaintObject, "PAINTOBJ", "Create Paint Object"));

    manager.SetCurrentTool(profileIndex);
    manager.SelectTool(manager.FindToolIndex(kToolSelection));
}
