// The mask record of a graphic object (and of a movie source): a feathered
// outline that clips the object's picture.
#pragma once

#include "foundation/geometry/bezier_path.h"

#include <cstdint>
#include <string>

class CArchive;

class CObjectAttr {
public:
    int32_t feather = 20;    // blur radius of the mask's edge, pixels
    int32_t secondValue = 0; // stored and copied; the mask builder does not read it
    std::string name;
    CBezierPath maskPath; // no nodes: no clipping

    CObjectAttr() = default;
    CObjectAttr(const CObjectAttr& other) { CopyFrom(other); }
    CObjectAttr& operator=(const CObjectAttr& other) {
        CopyFrom(other);
        return *this;
    }

    // All four fields.
    void CopyFrom(const CObjectAttr& other);
    // int32 feather, int32 second value, the name, the path record.
    void Serialize(CArchive& ar);
    // The feather and the path blended at t; the second value and the name
    // stay.
    void Interpolate(const CObjectAttr& from, const CObjectAttr& to, float t);
};
