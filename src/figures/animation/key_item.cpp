/*
 * Clones point and float keys through CopyInto, which skips the control points unless
 * hasControlPoints is set.
 */
#include "figures/animation/key_item.h"

std::unique_ptr<CKeyItem> CPointKey::Clone() const {
    auto copy = std::make_unique<CPointKey>();
    CopyInto(*copy);
    return copy;
}

std::unique_ptr<CKeyItem> CFloatKey::Clone() const {
    auto copy = std::make_unique<CFloatKey>();
    CopyInto(*copy);
    return copy;
}
