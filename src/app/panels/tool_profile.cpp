/*
 * Copies tool settings between the live tools and a settings store supplied by the caller.
 * Integers are clamped to fixed limits when they parse and otherwise leave the tool's value in
 * place, while colours are checked channel by channel. Tools are looked up by id and cast to their
 * type, and a lookup that yields null or another type is skipped. Load and save must use the same
 * keys, so a key changed on one side has to change on the other.
 */
#include "app/panels/tool_profile.h"

#include "scene/tool_manager.h"
#include "tools/curve_tools.h"
#include "tools/paint/paint_tools.h"
#include "tools/paint/selection_area_tools.h"
#include "tools/tool_panel_link.h"

#include <QSettings>

#include <algorithm>

namespace {

struct CWidthEntry {
    int32_t toolId;
    const char* key;
};

// Both loading and saving walk this table. A new entry also needs its tool type handled in
// LineWidthOf, or it is skipped silently.
constexpr CWidthEntry kWidths[] = {{kToolCurve, "Paint/Curve"},
                                   {kToolArbLine, "Paint/Arbline"},
                                   {kToolFreeHand, "Paint/Freehand"}};

// The pointer leads into the tool itself, so loading writes straight through it. A null tool fails
// both casts and gives null.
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
        // A missing key yields the tool's own width, which parses and then passes through the
        // clamp like a stored one.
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

namespace {

// A colour kept as four byte entries "<stem> Alpha", "Red", "Green",
// "Blure" (as the keys are spelt); damaged entries keep that channel.
void LoadColour(QSettings& profile, const QString& stem, uint32_t& colour) {
    const struct {
        const char* name;
        int shift;
    } channels[] = {{" Alpha", 24}, {" Red", 16}, {" Green", 8}, {" Blure", 0}};
    for (const auto& channel : channels) {
        bool ok = false;
        // No default is given, so a missing key leaves ok false and the channel unchanged.
        const int value = profile.value(stem + QLatin1String(channel.name)).toInt(&ok);
        // A value outside 0 to 255 is ignored here, not clamped. With colour 0xFF102030 and a
        // stored Green of 128, the mask clears bits 8 to 15 and the result is 0xFF108030.
        if (ok && value >= 0 && value <= 255)
            colour = (colour & ~(0xFFu << channel.shift)) | (uint32_t(value) << channel.shift);
    }
}

// Splits the colour so that LoadColour can rebuild it: 0x80FF4000 is stored as 128, 255, 64 and 0.
// Alpha needs no mask because the shift leaves only its eight bits.
void SaveColour(QSettings& profile, const QString& stem, uint32_t colour) {
    profile.setValue(stem + QLatin1String(" Alpha"), int(colour >> 24));
    profile.setValue(stem + QLatin1String(" Red"), int((colour >> 16) & 0xFF));
    profile.setValue(stem + QLatin1String(" Green"), int((colour >> 8) & 0xFF));
    profile.setValue(stem + QLatin1String(" Blure"), int(colour & 0xFF));
}

// With limits 10 and 64, a stored 200 gives 64 and a stored word gives the fallback. The fallback
// is clamped when the key is missing, but returned as it is when the stored value does not parse.
int LoadInt(QSettings& profile, const char* key, int fallback, int minimum, int maximum) {
    bool ok = false;
    const int value = profile.value(QLatin1String(key), fallback).toInt(&ok);
    return ok ? std::clamp(value, minimum, maximum) : fallback;
}

} // namespace

void LoadPaintToolSettings(CToolManager& tools, QSettings& profile) {
    if (auto* fill = dynamic_cast<CFillTool*>(tools.FindTool(kToolPainterFill))) {
        fill->tolerance = LoadInt(profile, "Paint/Fill", fill->tolerance, 0, 255);
        LoadColour(profile, QStringLiteral("Paint/Fill Color"), fill->colour);
    }
    if (auto* gun = dynamic_cast<CGunTool*>(tools.FindTool(kToolGun))) {
        gun->size = LoadInt(profile, "Paint/Gun Size", gun->size, 10, 64);
        gun->degree = LoadInt(profile, "Paint/Gun Degree", gun->degree, 5, 90);
        LoadColour(profile, QStringLiteral("Paint/Gun Color"), gun->colour);
    }
    if (auto* blur = dynamic_cast<CBlurTool*>(tools.FindTool(kToolBlur))) {
        // The tool holds a float but the profile an integer, so loading drops the fraction even
        // when the key is missing: 12.7 becomes 12.
        blur->degree = float(LoadInt(profile, "Blur Tool/Degree", int(blur->degree), 1, 100));
        // The limits reduce the stored number to 0 or 1; a stored 5 is read as 1.
        blur->daub = LoadInt(profile, "Blur Tool/Daub", blur->daub, 0, 1);
    }
    if (auto* wand = dynamic_cast<CMagicWoodTool*>(tools.FindTool(kToolMagicWand)))
        wand->tolerance = LoadInt(profile, "Paint/MagicWood", wand->tolerance, 0, 255);
    if (auto* light = dynamic_cast<CLightTool*>(tools.FindTool(kToolLight)))
        light->degree = LoadInt(profile, "Light Tool/Degree", light->degree, 1, 100);
    if (auto* saturation = dynamic_cast<CSaturationTool*>(tools.FindTool(kToolSaturation)))
        saturation->degree = LoadInt(profile, "Saturation Tool/Degree", saturation->degree, 1, 100);
}

// Values are written as they stand, and the limits apply only at the next load: a fill tolerance
// of 300 would come back as 255.
void SavePaintToolSettings(const CToolManager& tools, QSettings& profile) {
    if (auto* fill = dynamic_cast<CFillTool*>(tools.FindTool(kToolPainterFill))) {
        profile.setValue(QStringLiteral("Paint/Fill"), fill->tolerance);
        SaveColour(profile, QStringLiteral("Paint/Fill Color"), fill->colour);
    }
    if (auto* gun = dynamic_cast<CGunTool*>(tools.FindTool(kToolGun))) {
        profile.setValue(QStringLiteral("Paint/Gun Size"), gun->size);
        profile.setValue(QStringLiteral("Paint/Gun Degree"), gun->degree);
        SaveColour(profile, QStringLiteral("Paint/Gun Color"), gun->colour);
    }
    if (auto* blur = dynamic_cast<CBlurTool*>(tools.FindTool(kToolBlur))) {
        profile.setValue(QStringLiteral("Blur Tool/Degree"), int(blur->degree));
        profile.setValue(QStringLiteral("Blur Tool/Daub"), blur->daub);
    }
    if (auto* wand = dynamic_cast<CMagicWoodTool*>(tools.FindTool(kToolMagicWand)))
        profile.setValue(QStringLiteral("Paint/MagicWood"), wand->tolerance);
    if (auto* light = dynamic_cast<CLightTool*>(tools.FindTool(kToolLight)))
        profile.setValue(QStringLiteral("Light Tool/Degree"), light->degree);
    if (auto* saturation = dynamic_cast<CSaturationTool*>(tools.FindTool(kToolSaturation)))
        profile.setValue(QStringLiteral("Saturation Tool/Degree"), saturation->degree);
}
