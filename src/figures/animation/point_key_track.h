// The track of a point attribute (a figure's pivot or scale; the position
// track derives from it). Between two keys the point follows the cubic
// Bezier of the first key's point and outgoing handle and the second key's
// incoming handle and point, at constant speed along its length.
#pragma once

#include "figures/animation/key_track.h"

class CPointKeyTrack : public CKeyTrackT<CPointKey, CFPoint> {
public:
    explicit CPointKeyTrack(CFPoint* target = nullptr, int hasControlPoints = 1)
        : CKeyTrackT(target, hasControlPoints) {}

    std::unique_ptr<CKeyValue> Interpolate(const CKeyItem& key0, const CKeyItem& key1,
                                           int frame) const override;
};
