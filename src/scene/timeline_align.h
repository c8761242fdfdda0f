// Lining the selected figures up in time (the align-time dialog), and the
// remembered in, stay and out times of an effect's key frames (the
// keyframes setup dialog). Both are undoable or stored settings the window
// layer only asks for.
#pragma once

#include "scene/settings_records.h"

#include <cstdint>

class CSceneManager;

enum class AlignTimeStyle : int32_t {
    FirstObject = 0, // the first selected figure keeps its start
    CurrentTime = 1, // the first selected figure starts at the current frame
};

constexpr int32_t kAlignIntervalMax = 300;

// Each selected figure after the first (in z-order) starts interval frames
// (clamped into 0..300) after the one before, keeping its length and its
// keys relative to its start; one undo pair over the selected figures.
void AlignSelectionTime(CSceneManager& scene, int interval, AlignTimeStyle style);

constexpr int32_t kKeyFrameTimeMax = 102400;

// The in, stay and out times in frames. The stay-only form (effects
// without in and out phases) has in and out 0 and never stores them.
struct CKeyFramesSetup {
    int32_t in = 0;
    int32_t stay = 20;
    int32_t out = 0;
    bool stayOnly = true;

    // The remembered defaults.
    static CKeyFramesSetup Load(const CSystemSettings& settings, bool stayOnly);
    // Remembers the times (clamped into 0..102400) as the next defaults.
    void Store(CSystemSettings& settings) const;
};
