// The check every panel test makes of a change: it is one undo step of the
// scene's only figure, undo gives the figure its bytes from before the
// change back and redo its bytes from after it.
#pragma once

#include "figure_bytes.h"
#include "scene/scene_manager.h"
#include "scene/undo_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

inline void ExpectOneUndoStep(CSceneManager& scene, const std::vector<uint8_t>& before,
                              const std::vector<uint8_t>& after) {
    CComandmanger& undo = scene.GetUndoManager();
    EXPECT_EQ(undo.GetUndoStack().GetCount(), 2) << "one before/after pair";
    ASSERT_EQ(undo.Undo(), 1);
    EXPECT_FALSE(undo.CanUndo());
    ASSERT_EQ(scene.GetObjectCount(), 1);
    EXPECT_EQ(FigureBytes(*scene.GetObjectAt(0)), before);
    ASSERT_EQ(undo.Redo(), 1);
    EXPECT_EQ(FigureBytes(*scene.GetObjectAt(0)), after);
}
