/*
 * Brackets parameter edits with undo snapshots, reports missing parameter pages and counts the
 * pixels of same-size passes.
 */
#include "imagefx/image_fx_effect.h"

#include "figures/kinds/object_change_cmd.h"
#include "figures/kinds/scene_services.h"
#include "foundation/io/archive.h"
#include "foundation/io/report.h"

#include <cassert>
#include <typeinfo>

void ReportMissingParamPage(const std::string& effectName) {
    ReportMessage("The parameter page of \"" + effectName + "\" is not available.",
                  ReportKind::Warning);
}

void OnEffectParamChange(EParamChange moment, const std::function<void()>& applyControls) {
    // Looked up on each call, so a slider's Begin and End match only while the same figure stays
    // current.
    CGraph* figure = GetScene().GetCurrentObject();
    const bool begins = moment == EParamChange::Begin || moment == EParamChange::Whole;
    const bool changes = moment == EParamChange::Change || moment == EParamChange::Whole;
    const bool ends = moment == EParamChange::End || moment == EParamChange::Whole;
    // Constructing the command takes the snapshot, so this must precede applyControls.
    if (begins && figure)
        CObjectChangeCmd before(*figure, 0, 0);
    if (changes && applyControls)
        applyControls();
    if (ends && figure)
        CObjectChangeCmd after(*figure, 1, 0);
}

size_t SameSizePixelCount(CPixelSize sourceSize, CPixelSize destinationSize) {
    assert(sourceSize == destinationSize);
    (void)destinationSize;
    if (sourceSize.cx <= 0 || sourceSize.cy <= 0)
        return 0;
    // Widened before multiplying: 65536 x 65536 would overflow int.
    return size_t(sourceSize.cx) * size_t(sourceSize.cy);
}
