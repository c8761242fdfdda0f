// The track of a float attribute (a figure's angle in degrees or its opacity
// 0..1). Between two keys the value follows the cubic Bezier in the (frame,
// value) plane through the keys and their handles; handles whose values were
// never edited lie on their keys' values and give a straight line.
#pragma once

#include "figures/animation/key_track.h"

class CFloatKeyTrack : public CKeyTrackT<CFloatKey, float> {
public:
    explicit CFloatKeyTrack(float* target = nullptr, int hasControlPoints = 1)
        : CKeyTrackT(target, hasControlPoints) {}

    std::unique_ptr<CKeyValue> Interpolate(const CKeyItem& key0, const CKeyItem& key1,
                                           int frame) const override;
};
