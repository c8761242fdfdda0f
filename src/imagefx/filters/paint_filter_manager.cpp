/*
 * Maps menu command ids to paint filters through one constant table, where an entry's position
 * determines its id. Lookup turns an id into an index, and creation calls the factory stored in
 * the entry found. The manager holds no state of its own, so a single shared instance serves all
 * callers.
 */
#include "imagefx/filters/paint_filter_manager.h"

#include "imagefx/filters/adjust_filters.h"
#include "imagefx/filters/image_filters.h"

namespace {

// Gives every filter class a plain function of the same signature, so that the table can hold its
// address as a constant.
template <class Filter> std::unique_ptr<CPaintFilter> Make() {
    return std::make_unique<Filter>();
}

// The order gives the command ids, which menus and stored tool bars rely
// on: append only.
constexpr CPaintFilterEntry kEntries[] = {
    {CPaintFilter::kMenuFilter, "Blur", &Make<CBlurPaintFilter>},
    {CPaintFilter::kMenuFilter, "Fill", &Make<CFillPaintFilter>},
    {CPaintFilter::kMenuColour, "Saturation/Hue Adjust", &Make<CHueSatPaintFilter>},
    {CPaintFilter::kMenuColour, "Curve Adjust", &Make<CCurvePaintFilter>},
    {CPaintFilter::kMenuFilter, "Color Emboss", &Make<CColorEmbossPaintFilter>},
    {CPaintFilter::kMenuColour, "Brightness/Contrast", &Make<CBrightContrastPaintFilter>},
    {CPaintFilter::kMenuFilter, "Mirror", &Make<CMirrorFilter>},
    {CPaintFilter::kMenuFilter, "Flip", &Make<CFlipFilter>},
    {CPaintFilter::kMenuColour, "Negative", &Make<CNegativeFilter>},
    {CPaintFilter::kMenuColour, "Pseudo Color", &Make<CPseudoColorFilter>},
    {CPaintFilter::kMenuFilter, "Emboss", &Make<CEmbossFilter>},
    {CPaintFilter::kMenuColour, "Threshold", &Make<CThresholdFilter>},
    {CPaintFilter::kMenuColour, "Gamma", &Make<CGammaFilter>},
    {CPaintFilter::kMenuColour, "Gray", &Make<CGrayFilter>},
    {CPaintFilter::kMenuFilter, "Edge", &Make<CEdgeFilter>},
    {CPaintFilter::kMenuColour, "Soften", &Make<CSoftenFilter>},
    {CPaintFilter::kMenuColour, "Sharpen", &Make<CSharpenFilter>},
    {CPaintFilter::kMenuFilter, "Reverse Alpha", &Make<CReverseAlphaFilter>},
    {CPaintFilter::kMenuColour, "Color Quantize", &Make<CColorQuantizeFilter>},
};

} // namespace

std::span<const CPaintFilterEntry> CPaintFilterManager::Entries() const {
    // The span views static storage, so it stays valid for the whole run of the program.
    return kEntries;
}

const CPaintFilterEntry* CPaintFilterManager::Find(int commandId) const {
    const int index = commandId - kBaseCommandId;
    // The table may be shorter than the routed command range: with 19 entries, 30006 gives index 6
    // (Mirror) and 30018 the last one, while 30019 gives null.
    if (index < 0 || index >= int(std::size(kEntries)))
        return nullptr;
    return &kEntries[index];
}

std::unique_ptr<CPaintFilter> CPaintFilterManager::Create(int commandId) const {
    const CPaintFilterEntry* entry = Find(commandId);
    // Each call makes a new filter, owned by the caller.
    return entry ? entry->create() : nullptr;
}

const CPaintFilterManager& GetPaintFilterManager() {
    static const CPaintFilterManager manager;
    return manager;
}
