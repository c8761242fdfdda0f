// The input of one mouse event as the canvas hands it to an editor: the
// point in canvas-window coordinates, the keys held with it and the view of
// that canvas, which maps the point to the scene. Editors never ask the
// system for key state or the window for its view; a replayed gesture
// carries its own. What the editor wants shown goes back with the event:
// the cursor.
#pragma once

#include "foundation/geometry/cursor.h"
#include "foundation/geometry/geometry.h"
#include "foundation/geometry/transform.h"

#include <optional>

struct CEditKeys {
    bool leftShift = false;  // locks y of a dragged path point
    bool rightShift = false; // locks x of a dragged path point
    bool control = false;

    bool Shift() const { return leftShift || rightShift; }
    // Shift or Control: a click adds to the selection instead of replacing it.
    bool Extends() const { return Shift() || control; }
};

struct CEditEvent {
    POINT point{0, 0};
    CEditKeys keys;
    CViewTransform view{};
    // Filled in by the editor that handles the event: the cursor it asks the
    // canvas to show from now on; none leaves the one shown. Mutable because
    // editors take their input read-only.
    mutable std::optional<CursorShape> cursor{};
};
