/*
 * Stores, clones and blends the border parts of a decoration and picks the class for a stored part
 * kind. On loading, the factory makes the part with its kind already set, and the part's own
 * record then starts by checking the archived kind against it. The subclass blends first check
 * that both sources share the caller's class and kind, and otherwise leave the part untouched. The
 * rounded lit face has no blend of its own, so it gets the base one, which only takes a's kind.
 */
#include "figures/decorations/adron_part.h"

#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "foundation/raster/colour.h"

#include <string>

namespace {

// trunc(b t) + trunc(a (1 - t)), each product truncated on its own.
int32_t BlendInt(int32_t a, int32_t b, float t) {
    // Ends are kept at t 0 and 1, but 5 and 5 at t 0.5 give 2 + 2 = 4.
    return int32_t(float(b) * t) + int32_t(float(a) * (1.0f - t));
}

float BlendFloat(float a, float b, float t) {
    return b * t + a * (1.0f - t);
}

// Component-wise, the w word included.
void BlendVector(const CVector3& a, const CVector3& b, float t, CVector3& out) {
    out.x = BlendFloat(a.x, b.x, t);
    out.y = BlendFloat(a.y, b.y, t);
    out.z = BlendFloat(a.z, b.z, t);
    out.w = BlendFloat(a.w, b.w, t);
}

uint32_t BlendColour(uint32_t a, uint32_t b, float t) {
    uint32_t out = a;
    LerpColor(a, b, out, t);
    return out;
}

// Two parts blend their own fields only when both have the same kind and are
// of the caller's class.
template <class Part>
bool SameKind(const CAdronPart& a, const CAdronPart& b, const Part*& pa, const Part*& pb) {
    pa = dynamic_cast<const Part*>(&a);
    pb = dynamic_cast<const Part*>(&b);
    // The cast alone is not enough: one class serves kinds 2, 3 and 4 and another serves 1 and 6,
    // so a "Drill" would otherwise blend with an "Emboss".
    return pa && pb && a.kind == b.kind;
}

} // namespace

CAdronPart::~CAdronPart() = default;

std::unique_ptr<CAdronPart> CAdronPart::Clone() const {
    return std::make_unique<CAdronPart>(*this);
}

void CAdronPart::SerializeKind(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kind;
        return;
    }
    int32_t read = 0;
    ar >> read;
    // A failed read keeps its own error; the mismatch is reported only for a kind that was really
    // read.
    if (ar.IsOk() && read != kind)
        ar.Fail("decoration border: part kind " + std::to_string(read) +
                " inside a record of kind " + std::to_string(kind));
}

void CAdronPart::Serialize(CArchive& ar) {
    SerializeKind(ar);
}

void CAdronPart::Interpolate(const CAdronPart& a, const CAdronPart&, float) {
    kind = a.kind;
}

std::unique_ptr<CAdronPart> CreateAdronPartForLoad(int32_t partKind) {
    switch (partKind) {
    case CAdronPart::kNone:
        return std::make_unique<CAdronPart>();
    case CAdronPart::kStyle3D:
    case CAdronPart::kDrill:
    case CAdronPart::kEmboss: {
        // Made as "3D Style" and given the stored kind: the fields an older
        // document does not store keep the defaults of kind 2.
        auto part = std::make_unique<CReliefPart>(CAdronPart::kStyle3D);
        // Must be set before the record is read, because SerializeKind compares the archived kind
        // with this field.
        part->kind = partKind;
        return part;
    }
    case CAdronPart::kGradient:
        return std::make_unique<CGradientPart>();
    case CAdronPart::kLight:
        return std::make_unique<CLightPart>();
    case CAdronPart::kConcaveConvex:
    case CAdronPart::kConcaveConvexAlt:
        // The tag is passed on, so a part loaded as kind 6 is also saved as kind 6.
        return std::make_unique<CConcaveConvexPart>(partKind);
    default:
        return nullptr;
    }
}

// --- Concave-convex ---

std::unique_ptr<CAdronPart> CConcaveConvexPart::Clone() const {
    return std::make_unique<CConcaveConvexPart>(*this);
}

void CConcaveConvexPart::Serialize(CArchive& ar) {
    SerializeKind(ar);
    if (ar.IsStoring()) {
        ar << depth << mode << angle << blur << colour;
        return;
    }
    ar >> depth;
    // The mode sits between depth and angle. An older record lacks it, so skipping the read keeps
    // the later fields aligned and leaves the mode as it was.
    if (GetDocumentVersion() >= kConcaveConvexModeSince)
        ar >> mode;
    ar >> angle >> blur >> colour;
}

void CConcaveConvexPart::Interpolate(const CAdronPart& a, const CAdronPart& b, float t) {
    const CConcaveConvexPart *pa = nullptr, *pb = nullptr;
    if (!SameKind(a, b, pa, pb))
        return;
    // This part may itself be a or b: each field is written only after both of its sources have
    // been read, and no later line reads it again.
    depth = BlendInt(pa->depth, pb->depth, t);
    angle = BlendInt(pa->angle, pb->angle, t);
    blur = BlendInt(pa->blur, pb->blur, t);
    colour = BlendColour(pa->colour, pb->colour, t);
}

// --- Relief ---

CReliefPart::CReliefPart(int32_t partKind) : CAdronPart(partKind), eye(0.5f, 0.5f, 100.0f) {
    eye.w = 1.0f;
    const bool drill = partKind == kDrill;
    // The lights' y values are -8, -8, 0.5 for "Drill" and 0, 1, 0.5 for the other kinds, whose
    // third light starts switched off.
    const float lightY[3] = {drill ? -8.0f : 0.0f, drill ? -8.0f : 1.0f, 0.5f};
    const int32_t on[3] = {1, 1, drill ? 1 : 0};
    for (size_t i = 0; i < lights.size(); ++i) {
        CLightParams& light = lights[i];
        light.red = light.green = light.blue = 0.5f;
        light.extraValue = on[i];
        light.direction = CVector3(0.5f, lightY[i], 1000.0f);
        light.direction.w = 1.0f;
    }
    if (drill)
        profile = 1;
}

std::unique_ptr<CAdronPart> CReliefPart::Clone() const {
    return std::make_unique<CReliefPart>(*this);
}

void CReliefPart::Serialize(CArchive& ar) {
    SerializeKind(ar);
    if (ar.IsStoring())
        ar << profile << reserved << softness << depth << eye << exponent << specularColour;
    else
        ar >> profile >> reserved >> softness >> depth >> eye >> exponent >> specularColour;
    // The light records follow in array order for both directions, since each light handles
    // storing and reading itself.
    for (CLightParams& light : lights)
        light.Serialize(ar);
}

void CReliefPart::Interpolate(const CAdronPart& a, const CAdronPart& b, float t) {
    const CReliefPart *pa = nullptr, *pb = nullptr;
    if (!SameKind(a, b, pa, pb))
        return;
    // b may be this part: keep what is read from it before a is copied in.
    const CReliefPart to(*pb);
    // Brings over what is not blended below: profile, reserved, exponent and the lights' switches.
    // When a is this part they are already here, and each blended field is read before it is
    // overwritten.
    if (pa != this)
        *this = *pa;
    softness = BlendFloat(pa->softness, to.softness, t);
    depth = BlendFloat(pa->depth, to.depth, t);
    BlendVector(pa->eye, to.eye, t, eye);
    for (size_t i = 0; i < lights.size(); ++i) {
        const CLightParams& la = pa->lights[i];
        const CLightParams& lb = to.lights[i];
        CLightParams& light = lights[i];
        BlendVector(la.direction, lb.direction, t, light.direction);
        light.red = BlendFloat(la.red, lb.red, t);
        light.green = BlendFloat(la.green, lb.green, t);
        light.blue = BlendFloat(la.blue, lb.blue, t);
    }
    specularColour = BlendColour(pa->specularColour, to.specularColour, t);
}

// --- Gradient ---

std::unique_ptr<CAdronPart> CGradientPart::Clone() const {
    return std::make_unique<CGradientPart>(*this);
}

void CGradientPart::Serialize(CArchive& ar) {
    SerializeKind(ar);
    if (ar.IsStoring())
        ar << profile << extraInt << extraFloat;
    else
        ar >> profile >> extraInt >> extraFloat;
    gradient.Serialize(ar);
}

void CGradientPart::Interpolate(const CAdronPart& a, const CAdronPart& b, float t) {
    const CGradientPart *pa = nullptr, *pb = nullptr;
    if (!SameKind(a, b, pa, pb))
        return;
    // Copies, because the gradient written below may belong to a or b when this part is one of
    // them.
    const CGradientFill from(pa->gradient), to(pb->gradient);
    kind = pa->kind;
    profile = pa->profile;
    extraInt = pa->extraInt;
    extraFloat = pa->extraFloat;
    InterpolateGradient(from, to, t, gradient);
}

// --- Rounded lit face ---

std::unique_ptr<CAdronPart> CLightPart::Clone() const {
    return std::make_unique<CLightPart>(*this);
}

void CLightPart::Serialize(CArchive& ar) {
    SerializeKind(ar);
    // The light member is left out of both branches, so reading does not change it.
    if (ar.IsStoring())
        ar << values[0] << values[1] << values[2] << depth;
    else
        ar >> values[0] >> values[1] >> values[2] >> depth;
}
