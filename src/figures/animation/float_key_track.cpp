/*
 * Evaluates a float attribute between two keys by solving the cubic Bezier for the frame, with
 * shortcuts for keys on one frame and for handles level with their keys.
 */
#include "figures/animation/float_key_track.h"

#include "foundation/geometry/bezier_curve.h"

std::unique_ptr<CKeyValue> CFloatKeyTrack::Interpolate(const CKeyItem& key0, const CKeyItem& key1,
                                                       int frame) const {
    const auto* k0 = dynamic_cast<const CFloatKey*>(&key0);
    const auto* k1 = dynamic_cast<const CFloatKey*>(&key1);
    if (!k0 || !k1)
        return nullptr;
    auto value = std::make_unique<CFloatKeyValue>();
    const int64_t t0 = k0->GetTime(), t1 = k1->GetTime();
    const float y0 = k0->value.value, y1 = k1->value.value;
    // Keys on one frame have no time between them: the first one answers.
    if (t0 == t1) {
        value->value = y0;
        return value;
    }
    const CFloatKeyValue& out = k0->controlPoints[1];
    const CFloatKeyValue& in = k1->controlPoints[0];
    // Only the handles' values are compared, not their times; when both are level the curve solver
    // is skipped. Keys (0, 0) and (20, 10) give 2.5 at frame 5.
    if (out.value == y0 && in.value == y1) {
        value->value = y0 + float(int64_t(frame) - t0) / float(t1 - t0) * (y1 - y0);
        return value;
    }
    const CFPoint curve[4] = {CFPoint(float(t0), y0), CFPoint(float(out.time), out.value),
                              CFPoint(float(in.time), in.value), CFPoint(float(t1), y1)};
    value->value = SolveBezierYAtX(curve, float(frame));
    return value;
}
