// The cubic segment between two point keys, shared by the point rule of
// interpolation and the direction of motion.
#pragma once

#include "figures/animation/key_item.h"

struct CPointSegment {
    // Key 0's point and outgoing handle, key 1's incoming handle and point.
    CFPoint p[4];
    // The frame's fraction of the time between the keys.
    float u;
    // Both handles lie on their points: the segment is the chord.
    bool straight;
};

CPointSegment MakePointSegment(const CPointKey& key0, const CPointKey& key1, int frame);

// The curve parameter of the segment at the fraction u of its length (read
// from the flattened curve's length table), so that equal steps of u cover
// equal lengths.
float CurveParamAtLengthFraction(const CFPoint* p, float u);
