/*
 * Stores, copies, compares and blends fills. A fill has a kind, a flat colour and parts it owns;
 * its typed part holds either a picture or a pair of gradients, reached through ImagePart and
 * GradientPart, which return null for the other sort. Readers take fields in exactly the order the
 * writers put them, with version tests for the later ones. Blending starts from a copy of one end
 * and overwrites only what can be mixed.
 */
#include "foundation/fill/fill_style.h"

#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "foundation/raster/colour.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

CGradientFill::CGradientFill() {
    const uint32_t firstColours[5] = {0xff0000ff, 0xff00ff00, 0xffff0000, 0xffffff00, 0xff00ffff};
    const float firstPositions[5] = {0.0f, 0.25f, 0.5f, 0.75f, 0.9f};
    for (int i = 0; i < 5; ++i) {
        colours[size_t(i)] = firstColours[i];
        positions[size_t(i)] = firstPositions[i];
    }
    // The remaining stops get positions just past 0.9, each slightly above the one before, so the
    // whole table stays in ascending order: stop 5 lands at about 0.90195.
    for (int i = 5; i < kMaxStops; ++i)
        positions[size_t(i)] = 0.9f + float(i) * 0.000390625f;
    midPoints.fill(0.5f);
    for (CFPoint& p : points)
        p = CFPoint(0, 0);
}

// A midpoint lies between two stops, so there is one fewer: three stops are stored as three
// colours and positions with two midpoints. Reader and writer must agree on this, or every later
// field shifts.
void CGradientFill::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        const int n = StopsInUse();
        ar << uint16_t(n);
        for (int i = 0; i < n; ++i) {
            ar << colours[size_t(i)] << positions[size_t(i)];
            if (i < n - 1)
                ar << midPoints[size_t(i)];
        }
        ar << repeatCount << angle << repeatMode << shapeKind;
        for (const CFPoint& p : points)
            ar << p;
        ar << extraValue;
        return;
    }
    uint16_t count = 0;
    ar >> count;
    // Tested before the loop because the count comes from the file and indexes arrays of kMaxStops
    // entries. On failure stopCount and the stops keep their values.
    if (count > kMaxStops) {
        ar.Fail("gradient: stop count " + std::to_string(count) + " exceeds " +
                std::to_string(kMaxStops));
        return;
    }
    stopCount = count;
    for (int i = 0; i < count; ++i) {
        ar >> colours[size_t(i)] >> positions[size_t(i)];
        if (i < count - 1)
            ar >> midPoints[size_t(i)];
    }
    ar >> repeatCount >> angle >> repeatMode >> shapeKind;
    for (CFPoint& p : points)
        ar >> p;
    ar >> extraValue;
}

void CFill::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << partKind;
    else
        ar >> partKind;
}

static void SerializePlacement(CArchive& ar, CTexturePlacement& p) {
    if (ar.IsStoring()) {
        ar << p.brightness << p.hue << p.saturation << p.contrast << p.flip << p.mirror
           << p.fillStyle;
        return;
    }
    // The writer stores these fields for every document; a record from before this version has
    // none, so the placement keeps what it held.
    if (GetDocumentVersion() >= kTexturePlacementSince)
        ar >> p.brightness >> p.hue >> p.saturation >> p.contrast >> p.flip >> p.mirror >>
            p.fillStyle;
}

void CImageFill::Serialize(CArchive& ar) {
    CFill::Serialize(ar);
    if (ar.IsStoring())
        ar << path;
    else
        ar >> path;
    SerializePlacement(ar, placement);
}

// Calls the base of CImageFill directly, so the record holds the part kind and the weight but
// neither path nor placement.
void CWeightedImageFill::Serialize(CArchive& ar) {
    CFill::Serialize(ar);
    if (ar.IsStoring())
        ar << weight;
    else
        ar >> weight;
}

CPlacedImageFill::CPlacedImageFill() : CImageFill(3) {
    transform.position = CFPoint(0.5f, 0.5f);
}

// As with the weighted part, path and placement are passed over; the transform follows the weight.
void CPlacedImageFill::Serialize(CArchive& ar) {
    CFill::Serialize(ar);
    if (ar.IsStoring())
        ar << weight;
    else
        ar >> weight;
    transform.Serialize(ar);
}

void CGradientPairFill::Serialize(CArchive& ar) {
    CFill::Serialize(ar);
    first.Serialize(ar);
    second.Serialize(ar);
}

// Builds a plain image part field by field; the copy owns its data and shares nothing with the
// source fill.
static std::unique_ptr<CImageFill> CopyImageFill(const CImageFill& other) {
    auto part = std::make_unique<CImageFill>();
    part->partKind = other.partKind;
    part->path = other.path;
    part->crop = other.crop;
    part->target = other.target;
    part->placement = other.placement;
    return part;
}

void CFillStyle::Copy(const CFillStyle& other) {
    // The parts are reset before they are copied, so copying a fill onto itself would destroy
    // them.
    if (&other == this)
        return;
    kind = other.kind;
    colour = other.colour;
    weightedPart.reset();
    if (other.weightedPart)
        weightedPart = std::make_unique<CWeightedImageFill>(*other.weightedPart);
    placedPart.reset();
    if (other.placedPart)
        placedPart = std::make_unique<CPlacedImageFill>(*other.placedPart);
    typedPart.reset();
    // The typed part is held by its base type, so its real type has to be found before it can be
    // cloned. A part that is neither sort leaves typedPart empty.
    if (const CImageFill* image = other.ImagePart())
        typedPart = CopyImageFill(*image);
    else if (const CGradientPairFill* pair = other.GradientPart())
        typedPart = std::make_unique<CGradientPairFill>(*pair);
    texture = other.texture;
}

namespace {

// Compares bits, not values: 0 and -0 count as different, while a NaN equals one with the same
// bits.
template <class T> bool SameWords(const T& a, const T& b) {
    static_assert(std::is_trivially_copyable_v<T>);
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool SamePlacement(const CTexturePlacement& a, const CTexturePlacement& b) {
    return SameWords(a.brightness, b.brightness) && SameWords(a.hue, b.hue) &&
           SameWords(a.saturation, b.saturation) && SameWords(a.contrast, b.contrast) &&
           a.flip == b.flip && a.mirror == b.mirror && a.fillStyle == b.fillStyle;
}

// The whole record word for word, the stops past the count included.
bool SameGradient(const CGradientFill& a, const CGradientFill& b) {
    if (!SameWords(a.colours, b.colours) || !SameWords(a.positions, b.positions) ||
        !SameWords(a.midPoints, b.midPoints) || a.stopCount != b.stopCount)
        return false;
    if (a.repeatCount != b.repeatCount || !SameWords(a.angle, b.angle) ||
        a.repeatMode != b.repeatMode || a.shapeKind != b.shapeKind || a.extraValue != b.extraValue)
        return false;
    for (size_t i = 0; i < a.points.size(); ++i)
        if (!SameWords(a.points[i].x, b.points[i].x) || !SameWords(a.points[i].y, b.points[i].y))
            return false;
    return true;
}

} // namespace

bool CFillStyle::IsEqual(const CFillStyle& other) const {
    // The flat colour counts only for kind 0; two gradient fills with different leftover colours
    // can still be equal.
    if (kind != other.kind || (kind == 0 && colour != other.colour))
        return false;
    if (!texture.IsEqual(other.texture))
        return false;
    if (!typedPart || !other.typedPart)
        return true;
    if (typedPart->partKind != other.typedPart->partKind)
        return false;
    if (const CImageFill* image = other.ImagePart()) {
        const CImageFill* mine = ImagePart();
        return mine && mine->path == image->path &&
               SamePlacement(mine->placement, image->placement);
    }
    if (const CGradientPairFill* pair = other.GradientPart()) {
        const CGradientPairFill* mine = GradientPart();
        return mine && SameGradient(mine->first, pair->first);
    }
    return true;
}

// Replaces the typed part but leaves kind alone, so the caller sets kind 1 for the gradient to
// count as the fill.
void CFillStyle::SetGradient(const CGradientFill& gradient) {
    auto pair = std::make_unique<CGradientPairFill>();
    pair->first = gradient;
    typedPart = std::move(pair);
}

bool CFillStyle::GetGradient(CGradientFill& out) const {
    const CGradientPairFill* pair = GradientPart();
    if (!pair)
        return false;
    out = pair->first;
    return true;
}

void CFillStyle::SetImageFile(const std::string& path) {
    // An existing picture part of a picture fill is kept, so its crop, target and placement
    // survive a change of file. Otherwise a new part replaces whatever was there, which also makes
    // the cast below valid.
    if (kind != 2 || !ImagePart())
        typedPart = std::make_unique<CImageFill>();
    static_cast<CImageFill&>(*typedPart).path = path;
}

bool CFillStyle::GetImageFile(std::string& out) const {
    const CImageFill* image = ImagePart();
    if (!image)
        return false;
    out = image->path;
    return true;
}

// Unlike GetImageFile this also checks kind, since a picture part can stay behind after
// SetSolidColour.
bool CFillStyle::UsesImageFile(const std::string& path) const {
    const CImageFill* image = ImagePart();
    return kind == 2 && image && image->path == path;
}

void CFillStyle::SetSolidColour(uint32_t argb) {
    kind = 0;
    colour = argb;
}

const CGradientPairFill* CFillStyle::GradientPart() const {
    return dynamic_cast<const CGradientPairFill*>(typedPart.get());
}

const CImageFill* CFillStyle::ImagePart() const {
    // Only a plain image part counts: the weighted and placed kinds derive
    // from it but are never a fill's typed part.
    if (!typedPart || typedPart->partKind != 1)
        return nullptr;
    return dynamic_cast<const CImageFill*>(typedPart.get());
}

// A flag word says whether the part follows. On reading, a zero flag returns without touching
// part, so the caller must have emptied it first; a failed read must not create one either.
template <class Part> static void SerializeFlaggedPart(CArchive& ar, std::unique_ptr<Part>& part) {
    if (ar.IsStoring()) {
        ar << int32_t(part ? 1 : 0);
        if (part)
            part->Serialize(ar);
        return;
    }
    int32_t flag = 0;
    ar >> flag;
    if (flag == 0 || ar.IsBad())
        return;
    part = std::make_unique<Part>();
    part->Serialize(ar);
}

void CFillStyle::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kind << colour;
        SerializeFlaggedPart(ar, weightedPart);
        SerializeFlaggedPart(ar, placedPart);
        ar << int32_t(typedPart ? 1 : 0);
        if (typedPart) {
            ar << typedPart->partKind;
            // Only kinds 1 and 4 have a body. For other kinds just the flag and the kind are
            // written, and the reader likewise makes no part and goes on to the texture.
            if (typedPart->partKind == 1 || typedPart->partKind == 4)
                typedPart->Serialize(ar);
        }
        texture.Serialize(ar);
        return;
    }
    // Emptied before reading, so a record without a part does not keep the one from an earlier
    // load.
    weightedPart.reset();
    placedPart.reset();
    typedPart.reset();
    ar >> kind >> colour;
    SerializeFlaggedPart(ar, weightedPart);
    SerializeFlaggedPart(ar, placedPart);
    int32_t flag = 0;
    ar >> flag;
    if (flag != 0 && ar.IsOk()) {
        int32_t partKind = 0;
        ar >> partKind;
        // The part's own form repeats its kind after the one read here.
        if (partKind == 1)
            typedPart = std::make_unique<CImageFill>();
        else if (partKind == 4)
            typedPart = std::make_unique<CGradientPairFill>();
        if (typedPart) {
            typedPart->Serialize(ar);
            // The two stored kinds must agree; a mismatch means the stream is out of step, and
            // reading on would fill the texture from the wrong bytes.
            if (ar.IsOk() && typedPart->partKind != partKind) {
                ar.Fail("fill: part kind " + std::to_string(typedPart->partKind) +
                        " inside a part of kind " + std::to_string(partKind));
                return;
            }
        }
    }
    if (GetDocumentVersion() >= kFillTextureSince)
        texture.Serialize(ar);
}

void InterpolateGradient(const CGradientFill& from, const CGradientFill& to, float t,
                         CGradientFill& out) {
    const int n = std::min(from.StopsInUse(), to.StopsInUse());
    for (int i = 0; i < n; ++i) {
        const size_t k = size_t(i);
        LerpColor(from.colours[k], to.colours[k], out.colours[k], t);
        out.positions[k] = (1 - t) * from.positions[k] + t * to.positions[k];
        if (i < from.StopsInUse() - 1)
            out.midPoints[k] = (1 - t) * from.midPoints[k] + t * to.midPoints[k];
    }
    out.stopCount = uint16_t(n);
}

// Returns a copy, with the default gradient standing in when the fill has none, so blending has
// stops to work on.
static CGradientFill FirstGradient(const CFillStyle& fill) {
    if (const CGradientPairFill* pair = fill.GradientPart())
        return pair->first;
    return CGradientFill();
}

// Replaces a typed part of another sort, picture included, by a fresh pair; the cast relies on
// that.
static CGradientPairFill& EnsureGradientPart(CFillStyle& fill) {
    if (!fill.GradientPart())
        fill.typedPart = std::make_unique<CGradientPairFill>();
    return static_cast<CGradientPairFill&>(*fill.typedPart);
}

// Expresses a flat colour as a gradient with the same stops, so that blending against it changes
// colours and leaves positions where they are.
static CGradientFill WithAllStops(CGradientFill gradient, uint32_t colour) {
    for (int i = 0; i < gradient.StopsInUse(); ++i)
        gradient.colours[size_t(i)] = colour;
    return gradient;
}

// At t = 0 the result matches from, at t = 1 it matches to. Pairs not handled below, such as two
// pictures, stay a copy of from for every t.
void InterpolateFillStyle(const CFillStyle& from, const CFillStyle& to, CFillStyle& out, float t) {
    out.Copy(from);
    if (from.kind == 0 && to.kind == 0) {
        LerpColor(from.colour, to.colour, out.colour, t);
        return;
    }
    if (from.kind == 1 && to.kind == 1) {
        InterpolateGradient(FirstGradient(from), FirstGradient(to), t,
                            EnsureGradientPart(out).first);
        return;
    }
    // The result stays a gradient of kind 1 throughout; at t = 1 all its stops have the flat
    // colour.
    if (from.kind == 1 && to.kind == 0) {
        const CGradientFill start = FirstGradient(from);
        InterpolateGradient(start, WithAllStops(start, to.colour), t,
                            EnsureGradientPart(out).first);
        return;
    }
    if (from.kind == 0 && to.kind == 1) {
        // The copy of from is replaced, because the result has to be a gradient fill with the
        // angle and shape of to, even at t = 0.
        out.Copy(to);
        const CGradientFill end = FirstGradient(to);
        InterpolateGradient(WithAllStops(end, from.colour), end, t, EnsureGradientPart(out).first);
    }
}
