#include "app/panels/tool_profile.h"

#include "scene/tool_manager.h"
#include "tools/curve_tools.h"
#include "tools/tool_panel_link.h"

#include <QSettings>

#include <algorithm>

namespace {

struct CWidthEntry {
    int32_t toolId;
    const char* key;
};

constexpr CWidthEntry kWidths[] = {{kToolCurve, "Paint/Curve"},
                                   {kToolArbLine, "Paint/Arbline"},
                                   {kToolFreeHand, "Paint/Freehand"}};

int* LineWidthOf(CTool* tool) {
    if (auto* curve = dynamic_cast<CCurveTool*>(tool))
        return &curve->lineWidth;
    if (auto* freehand = dynamic_cast<CFreeHandTool*>(tool))
        return &freehand->lineWidth;
    return nullptr;
}

} // namespace

void LoadToolLineWidths(CToolManager& tools, QSettings& profile) {
    for (const CWidthEntry& entry : kWidths) {
        int* width = LineWidthOf(tools.FindTool(entry.toolId));
        if (!width)
            continue;
        // A damaged profile entry keeps the tool's width; one out of the
        // panel's range would draw lines the panel does not show (or none).
        bool ok = false;
        const int stored = profile.value(QLatin1String(entry.key), *width).toInt(&ok);
        if (ok)
            *width = std::clamp(stored, CCurverToolValues::kMinLineWidth,
                                CCurverToolValues::kMaxLineWidth);
    }
}

void SaveToolLineWidths(const CToolManager& tools, QSettings& profile) {
    for (const CWidthEntry& entry : kWidths) {
        if (const int* width = LineWidthOf(tools.FindTool(entry.toolId)))
            profile.setValue(QLatin1String(entry.key), *width);
    }
}
