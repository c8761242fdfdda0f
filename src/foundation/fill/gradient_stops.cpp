#include "foundation/fill/gradient_stops.h"

#include "foundation/raster/colour.h"

#include <algorithm>
#include <cmath>

namespace {

// Below this distance two stops stand at one place: the mid-point between
// them has no room to move.
constexpr float kSamePlace = 1e-6f;

// What an empty list (a damaged record) inserts: there is no stop to take a
// colour from.
constexpr uint32_t kNoStopColour = 0xFF000000;

} // namespace

void CGradientStops::Load(const CGradientFill& gradient) {
    m_gradient = gradient;
    const int n = gradient.StopsInUse();
    m_stops.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        CGradientStop& stop = m_stops[size_t(i)];
        stop.position = gradient.positions[size_t(i)];
        stop.colour = gradient.colours[size_t(i)];
        stop.midPoint = i > 0 ? gradient.midPoints[size_t(i - 1)] : 0.5f;
    }
}

void CGradientStops::Store(CGradientFill& gradient) const {
    gradient.stopCount = m_gradient.stopCount;
    for (int i = 0; i < Count(); ++i) {
        gradient.positions[size_t(i)] = m_gradient.positions[size_t(i)];
        gradient.colours[size_t(i)] = m_gradient.colours[size_t(i)];
        if (i > 0)
            gradient.midPoints[size_t(i - 1)] = m_gradient.midPoints[size_t(i - 1)];
    }
    gradient.repeatCount = m_gradient.repeatCount;
    gradient.angle = m_gradient.angle;
    gradient.repeatMode = m_gradient.repeatMode;
    gradient.shapeKind = m_gradient.shapeKind;
    gradient.extraValue = m_gradient.extraValue;
    gradient.points = m_gradient.points;
}

void CGradientStops::Sync() {
    m_gradient.stopCount = uint16_t(Count());
    for (int i = 0; i < Count(); ++i) {
        const CGradientStop& stop = m_stops[size_t(i)];
        m_gradient.positions[size_t(i)] = stop.position;
        m_gradient.colours[size_t(i)] = stop.colour;
        if (i > 0)
            m_gradient.midPoints[size_t(i - 1)] = stop.midPoint;
    }
}

int CGradientStops::Insert(float t) {
    if (Count() >= kMaxStops)
        return -1;
    t = std::clamp(t, 0.0f, 1.0f);
    // The last stop at or before t. Taking only stops strictly before t
    // would find no gap for a t that lands exactly on an inner stop and put
    // the new stop at the end, out of order; it also gives the blend below
    // a gap of width zero to divide by.
    int before = -1;
    while (before + 1 < Count() && m_stops[size_t(before + 1)].position <= t)
        ++before;
    uint32_t colour = kNoStopColour;
    if (Count() > 0) {
        if (before < 0) {
            colour = m_stops.front().colour;
        } else if (before == Count() - 1) {
            colour = m_stops.back().colour;
        } else {
            // The next stop lies beyond t, so the gap is wider than zero.
            const CGradientStop& a = m_stops[size_t(before)];
            const CGradientStop& b = m_stops[size_t(before + 1)];
            colour = a.colour;
            LerpColor(a.colour, b.colour, colour, (t - a.position) / (b.position - a.position));
        }
    }
    const int index = before + 1;
    m_stops.insert(m_stops.begin() + index, CGradientStop{t, colour, 0.5f});
    Sync();
    return index;
}

void CGradientStops::MoveStop(int s, float t) {
    if (s < 0 || s >= Count())
        return;
    m_stops[size_t(s)].position = t;
    for (int i = s - 1; i >= 0 && m_stops[size_t(i)].position > t; --i)
        m_stops[size_t(i)].position = t;
    for (int i = s + 1; i < Count() && m_stops[size_t(i)].position < t; ++i)
        m_stops[size_t(i)].position = t;
    Sync();
}

void CGradientStops::MoveMidPoint(int m, float t) {
    if (m < 1 || m >= Count())
        return;
    const float from = m_stops[size_t(m - 1)].position;
    const float to = m_stops[size_t(m)].position;
    if (!(std::fabs(to - from) > kSamePlace))
        return;
    m_stops[size_t(m)].midPoint = std::clamp((t - from) / (to - from), 0.0f, 1.0f);
    Sync();
}

void CGradientStops::SetColour(int i, uint32_t colour) {
    if (i < 0 || i >= Count())
        return;
    m_stops[size_t(i)].colour = colour;
    Sync();
}

bool CGradientStops::Remove(int i) {
    if (i < 0 || i >= Count() || Count() <= kMinStops)
        return false;
    m_stops.erase(m_stops.begin() + i);
    Sync();
    return true;
}
