// The mouse editing of a feature line set as drag sessions: the hit test
// with its pixel tolerances, the press in each edit state (new lines,
// modify lines, delete points), inserting points, the rubber band, the
// free-transform box, closing and masking lines, and the drawing of a set
// through OpenGL. Every operation comes in two spaces: plain, where window
// points plus the set's scroll offset are stored coordinates (the Morpher's
// picture windows), and transformed, where window points map through the
// canvas view and the figure's transform into the figure's own coordinates
// (Feature Form on the canvas).
#pragma once

#include "foundation/geometry/cursor.h"
#include "foundation/mesh/feature_lines.h"

#include <cstdint>
#include <memory>
#include <optional>

class CViewTransform;

// The keys a press carries: the mouse flags the effects read (Shift 0x4,
// Ctrl 0x8) and the two keys that act on a clicked point.
enum : uint32_t {
    kFeatureShift = 0x0004,
    kFeatureControl = 0x0008,
    kFeatureTab = 0x1000,     // held: the click closes or opens the line
    kFeatureMaskKey = 0x2000, // M held: the click flips the line's mask flag
};

// Hit codes.
enum EFeatureHit {
    kFeatureHitNone = 0,
    kFeatureHitBox = 1,
    kFeatureHitPoint = 2,
    kFeatureHitSegment = 3
};

// How window points reach a set: view null is the plain space.
struct CFeatureEditSpace {
    const CViewTransform* view = nullptr;
    // Called after each transformed step (the effect's redraw).
    int (*changed)() = nullptr;

    bool Transformed() const { return view != nullptr; }
    // A window point in stored coordinates.
    CFPoint ToStored(const CFeatureLines& set, const POINT& window) const;
};

// One drag on a set, from the press that made it to the release.
class CFeatureLineDrag {
public:
    virtual ~CFeatureLineDrag() = default;
    virtual void MoveTo(const POINT& window) = 0;
    // The button went up. A line being drawn goes on to its next point.
    virtual void Release(const POINT& window) { (void)window; }
    // True while the session takes further presses (a line being drawn).
    virtual bool TakesPresses() const { return false; }
    // A further press while TakesPresses: the next point of the line.
    virtual void Press(const POINT& window) { (void)window; }
    // Ends the session (right button, double click); with close the line
    // being drawn becomes closed.
    virtual void Finish(bool close) { (void)close; }
};

// p in stored coordinates. Fills hit; returns an EFeatureHit code. The box
// is hit only while more than one point is selected.
int FeatureHitTest(CFeatureLines& set, const CFPoint& p, CFeatureLineHit& hit,
                   const CFeatureEditSpace& space);
// The press in the set's edit state; null when the press made no drag
// (delete state, mask and close clicks still act at once).
std::unique_ptr<CFeatureLineDrag> FeatureLinesPress(CFeatureLines& set, uint32_t flags,
                                                    const POINT& window,
                                                    const CFeatureEditSpace& space);
// Flips the mask flag of the line under the point; true when one was hit.
bool FeatureToggleMask(CFeatureLines& set, const POINT& window, const CFeatureEditSpace& space);
// Delete state: the point under the mouse becomes the only selected one.
void FeatureHoverSelect(CFeatureLines& set, const POINT& window, const CFeatureEditSpace& space);
// The cursor over the point; none lets the caller's stand.
std::optional<CursorShape> FeatureLinesCursor(CFeatureLines& set, const POINT& window,
                                              const CFeatureEditSpace& space);
// Draws the set over the figure through the canvas view: point boxes,
// selected points filled, white lines inverted against the picture, mask
// lines red, the handle box in the modify state.
void DrawFeatureLinesGL(CFeatureLines& set, const CViewTransform& view);
