/*
 * Copies, stores and blends the mask record. Storing and loading name the fields in one order and
 * the path follows in both directions, so a change to one branch needs the same change in the
 * other.
 */
#include "figures/decorations/object_attr.h"

#include "foundation/io/archive.h"

void CObjectAttr::CopyFrom(const CObjectAttr& other) {
    // Ends self-assignment before maskPath is asked to copy itself.
    if (&other == this)
        return;
    feather = other.feather;
    secondValue = other.secondValue;
    name = other.name;
    maskPath.Copy(other.maskPath);
}

void CObjectAttr::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << feather << secondValue << name;
    else
        ar >> feather >> secondValue >> name;
    maskPath.Serialize(ar);
}

void CObjectAttr::Interpolate(const CObjectAttr& from, const CObjectAttr& to, float t) {
    // Each product is truncated on its own: 20 and 0 give 15 at t = 0.25.
    feather = int32_t(float(to.feather) * t) + int32_t((1.0f - t) * float(from.feather));
    maskPath.InterpolateFrom(from.maskPath, to.maskPath, t);
}
