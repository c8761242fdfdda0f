/*
 * Keeps the line widths of three drawing tools in the settings, one key for each tool id. Loading
 * and saving walk the same table, so both use the same keys.
 */
#include "app/tool_profile.h"

#include "scene/tool_manager.h"
#include "tools/curve_tools.h"

#include <QSettings>

namespace {

struct CWidthEntry {
    int32_t toolId;
    const char* key;
};

constexpr CWidthEntry kWidths[] = {{kToolCurve, "Paint/Curve"},
                                   {kToolArbLine, "Paint/Arbline"},
                                   {kToolFreeHand, "Paint/Freehand"}};

// A null tool or one of another type fails both casts and gives null, and the callers then skip
// that entry.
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
        // The tool's present width serves as the default, so a missing key changes nothing.
        if (int* width = LineWidthOf(tools.FindTool(entry.toolId)))
            *width = profile.value(QLatin1String(entry.key), *width).toInt();
    }
}

void SaveToolLineWidths(const CToolManager& tools, QSettings& profile) {
    for (const CWidthEntry& entry : kWidths) {
        if (const int* width = LineWidthOf(tools.FindTool(entry.toolId)))
            profile.setValue(QLatin1String(entry.key), *width);
    }
}
