/*
 * Shifts the selected figures in time inside one undo pair, and moves key-frame times between a
 * small struct and the system settings, clamping them only when they are stored.
 */
#include "scene/timeline_align.h"

#include "scene/key_frame_selection.h"
#include "scene/scene_manager.h"
#include "scene/settings_records.h"

#include <algorithm>
#include <vector>

void AlignSelectionTime(CSceneManager& scene, int interval, AlignTimeStyle style) {
    const std::vector<int> indices = scene.GetSelectedIndices();
    CTimelineUndoPair undo(scene);
    // Begin comes before the shift so that the pair's first half sees the figures at their old
    // times.
    undo.Begin(indices);
    scene.SequenceSelection(std::clamp(interval, 0, int(kAlignIntervalMax)),
                            style == AlignTimeStyle::CurrentTime);
    // The keys moved under the current frame: the figures show it anew.
    scene.RefreshFiguresAtCurrentFrame();
    undo.End();
}

CKeyFramesSetup CKeyFramesSetup::Load(const CSystemSettings& settings, bool stayOnly) {
    CKeyFramesSetup setup;
    setup.stayOnly = stayOnly;
    setup.stay = settings[SystemWord::EffectStay];
    if (!stayOnly) {
        setup.in = settings[SystemWord::EffectIn];
        setup.out = settings[SystemWord::EffectOut];
    }
    return setup;
}

void CKeyFramesSetup::Store(CSystemSettings& settings) const {
    settings[SystemWord::EffectStay] = std::clamp(stay, 0, kKeyFrameTimeMax);
    // A stay-only setup returns here, so its zero in and out leave the stored EffectIn and
    // EffectOut words untouched.
    if (stayOnly)
        return;
    settings[SystemWord::EffectIn] = std::clamp(in, 0, kKeyFrameTimeMax);
    settings[SystemWord::EffectOut] = std::clamp(out, 0, kKeyFrameTimeMax);
}
