/*
 * Interpolates a point between two keys. MakePointSegment turns the keys into a cubic and a time
 * fraction, and CurveParamAtLengthFraction turns that fraction into the curve parameter that gives
 * constant speed, unless the segment is straight and the fraction serves directly.
 */
#include "figures/animation/point_key_track.h"

#include "figures/animation/point_segment_p.h"
#include "foundation/geometry/bezier_curve.h"

CPointSegment MakePointSegment(const CPointKey& key0, const CPointKey& key1, int frame) {
    CPointSegment s;
    s.p[0] = key0.value.point;
    s.p[1] = key0.controlPoints[1].point;
    s.p[2] = key1.controlPoints[0].point;
    s.p[3] = key1.value.point;
    // Differences of int32 frames can exceed int32; keys on one frame have
    // no time between them and give the start.
    const int64_t t0 = key0.GetTime(), t1 = key1.GetTime();
    // Frame 15 between keys at 10 and 30 gives 5 / 20 = 0.25. A frame outside the keys is not
    // clamped and gives u below 0 or above 1.
    s.u = t1 == t0 ? 0.0f : float(int64_t(frame) - t0) / float(t1 - t0);
    s.straight = s.p[0] == s.p[1] && s.p[2] == s.p[3];
    return s;
}

float CurveParamAtLengthFraction(const CFPoint* p, float u) {
    CArcLengthTable table;
    BuildBezierLookup(p, table);
    const float length = table.back().x;
    // The distance travelled, d = length x u, read off the straight timing
    // curve from (0, 0) to (1, length).
    const CFPoint timing[4] = {CFPoint(0, 0), CFPoint(0.5f, 0.5f * length),
                               CFPoint(0.5f, 0.5f * length), CFPoint(1, length)};
    const float d = SolveBezierYAtX(timing, u);
    // The table's x is the length so far and its y the curve parameter. For a length of 80 and u =
    // 0.25, d is 20 and the result is the parameter 20 units along.
    return EvaluatePolylineAtX(table.data(), int(table.size()), d);
}

std::unique_ptr<CKeyValue> CPointKeyTrack::Interpolate(const CKeyItem& key0, const CKeyItem& key1,
                                                       int frame) const {
    const auto* k0 = dynamic_cast<const CPointKey*>(&key0);
    const auto* k1 = dynamic_cast<const CPointKey*>(&key1);
    if (!k0 || !k1)
        return nullptr;
    auto value = std::make_unique<CPointKeyValue>();
    if (frame == k0->GetTime() && frame == k1->GetTime()) {
        value->point = k0->value.point;
        return value;
    }
    const CPointSegment s = MakePointSegment(*k0, *k1, frame);
    if (s.straight) {
        value->point = s.p[0] * (1 - s.u) + s.p[3] * s.u;
        return value;
    }
    value->point = BezierPointAt(s.p, CurveParamAtLengthFraction(s.p, s.u));
    return value;
}
