// The colour stops of a gradient as the gradient bar edits them: a list of
// 2 to 256 stops kept in step with the CGradientFill they came from, with
// the edits a user makes on the bar (insert at a place, move a stop, move a
// mid-point, recolour, remove). Every edit writes the list back into the
// gradient at once, so the gradient read after an edit is never one edit
// behind.
#pragma once

#include "foundation/fill/fill_style.h"

#include <cstdint>
#include <vector>

struct CGradientStop {
    float position = 0.0f; // 0..1 along the ramp
    uint32_t colour = 0;   // 0xAARRGGBB
    // For a stop after the first: where the half-way blend with the stop
    // before it lies, as a fraction of the distance between them.
    float midPoint = 0.5f;
};

class CGradientStops {
public:
    static constexpr int kMaxStops = CGradientFill::kMaxStops;
    // Removing stops stops here; a gradient needs two ends.
    static constexpr int kMinStops = 2;

    CGradientStops() { Load(CGradientFill()); }

    // Takes the whole record; stop i gets mid-point i - 1 of the record.
    void Load(const CGradientFill& gradient);
    // Writes the stops into gradient together with the fields the list
    // does not edit (frequency, direction, kind, points). Stored entries
    // past the stop count are left as gradient had them.
    void Store(CGradientFill& gradient) const;
    // The loaded record with every edit since applied.
    const CGradientFill& Gradient() const { return m_gradient; }

    int Count() const { return int(m_stops.size()); }
    const CGradientStop& Stop(int i) const { return m_stops[size_t(i)]; }

    // A new stop at t (clamped to 0..1) with the colour the gradient has
    // there: between two stops the blend of their colours, before the
    // first or after the last that stop's colour. It goes after every stop
    // at or before t, so the positions stay in order even when t falls
    // exactly on a stop. The new stop's index, or -1 when the list is full.
    int Insert(float t);
    // Puts stop s at t; stops it passes are pushed along to t, so no stop
    // overtakes another.
    void MoveStop(int s, float t);
    // The mid-point of stop m (m >= 1) to the place t along the ramp,
    // clamped between the two stops; stops at one place keep theirs.
    void MoveMidPoint(int m, float t);
    void SetColour(int i, uint32_t colour);
    // False, changing nothing, when only kMinStops are left.
    bool Remove(int i);

private:
    void Sync();

    std::vector<CGradientStop> m_stops;
    CGradientFill m_gradient;
};
