#include "foundation/geometry/point_sources.h"

#include "foundation/geometry/angles.h"

#include <cmath>

void CCirclePointSource::GetRandomPoint(CFPoint& out, CRandomGenerator& random) const {
    // The second draw gives x.
    const float a = random.NextUnit();
    const float b = random.NextUnit();
    CFPoint v(b - 0.5f, a - 0.5f);
    v.Normalize();
    out = centre + v * radius;
}

namespace {
// The sides in 64 bits: a rectangle spanning the whole int32 range must not
// overflow.
float Span(int32_t from, int32_t to) {
    return float(int64_t(to) - int64_t(from));
}
} // namespace

void CRectPointSource::GetRandomPoint(CFPoint& out, CRandomGenerator& random) const {
    out.x = random.NextUnit() * Span(left, right) + float(left);
    out.y = random.NextUnit() * Span(top, bottom) + float(top);
}

void CEllipsePointSource::GetRandomPoint(CFPoint& out, CRandomGenerator& random) const {
    const float angle = random.NextUnit() * kTwoPi;
    out.x = random.NextUnit() * std::cos(angle) * Span(left, right) * 0.5f;
    out.y = random.NextUnit() * std::sin(angle) * Span(top, bottom) * 0.5f;
}
