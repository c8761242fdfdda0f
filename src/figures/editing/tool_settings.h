// What the canvas tools remember between uses: the values their option
// panels last set and the toggles their gestures flip. One set for the
// program, owned by the scene's tool manager (CToolManager::GetSettings);
// the editors of this folder reach it through their scene
// (ISceneServices::GetToolSettings). None of it is stored in a file.
#pragma once

// What the Curver panel sets and the curve tool reads back when the panel
// is applied.
struct CCurverToolValues {
    static constexpr int kMinLineWidth = 1;
    static constexpr int kMaxLineWidth = 100;

    int closed = 1;   // new curves are closed
    int editMode = 0; // 0 draw a new curve, 1 modify, 2 insert / continuity, 3 free transform
    int lineWidth = 4;
};

struct CToolSettings {
    // The smooth toggle that every handle click of pen editing flips, one
    // for each PathEditSurface and shared by all editors on it.
    int canvasSmoothToggle = 0;
    int painterSmoothToggle = 0;
    // The Figure Text edit mode the tool panel's buttons set: one of the
    // kFigureText... modes of figure_text_point_editor.h (0: modify).
    int figureTextEditMode = 0;
    // The shape panel's arc angle radius (rounded rectangle) or bar width.
    int arcCornerValue = 8;
    CCurverToolValues curver;
    // Changes made with the tools are recorded as keys, and the current
    // frame moves on by the key step after each.
    bool recordKeyFrames = false;
};
