/*
 * Creates, copies, archives and blends decorations. CreateAdron turns a kind number into a default
 * object. SerializeBase moves the shared fields and the subclasses add their own around it;
 * Interpolate is layered the same way, with CAdron blending fill, border part and blur. A
 * decoration owns its part and clones it when copied. The order of the transfers is the archive
 * format, so the reading and writing sides must change together.
 */
#include "figures/decorations/adron.h"

#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"

#include <string>
#include <typeinfo>

namespace {

// Both products are truncated before they are added: 4 to 9 at 0.5 gives 4 + 2 = 6.
int32_t BlendInt(int32_t a, int32_t b, float t) {
    return int32_t(float(b) * t) + int32_t(float(a) * (1.0f - t));
}

float BlendFloat(float a, float b, float t) {
    return b * t + a * (1.0f - t);
}

// Edge, Shadow, Frame and Brush blend only two decorations of the same kind;
// their own fields are read only when both are of the caller's class.
template <class Adron>
bool Kindred(const CAdron& a, const CAdron& b, const Adron*& pa, const Adron*& pb) {
    // One pointer may be set even when the result is false, so callers use the pair only after
    // true.
    pa = dynamic_cast<const Adron*>(&a);
    pb = dynamic_cast<const Adron*>(&b);
    return pa && pb;
}

// One call serves both directions, so a subclass's field order cannot differ between saving and
// loading.
template <class Field> void Transfer(CArchive& ar, Field& field) {
    if (ar.IsStoring())
        ar << field;
    else
        ar >> field;
}

// Takes references, so that typeid sees no smart pointer's operator* (a call
// clang warns it must evaluate).
bool SameClass(const CAdronPart& x, const CAdronPart& y) {
    return typeid(x) == typeid(y);
}

} // namespace

CAdron::CAdron(int32_t adronKind) : kind(adronKind), part(std::make_unique<CAdronPart>()) {
    fill.colour = 0xff000000;
}

// The subclasses' Clone methods come through here, so a field added to CAdron must be added to
// this list too. The part is cloned through its own class, as two decorations cannot own one part.
CAdron::CAdron(const CAdron& other)
    : kind(other.kind), fill(other.fill), part(other.part ? other.part->Clone() : nullptr),
      blur(other.blur), enabled(other.enabled) {}

CAdron::~CAdron() = default;

void CAdron::Serialize(CArchive& ar) {
    SerializeBase(ar);
}

void CAdron::SerializeBase(CArchive& ar) {
    if (ar.IsStoring()) {
        // The record has to name a part kind, so a missing part is replaced by a default one,
        // which the decoration then keeps.
        if (!part)
            part = std::make_unique<CAdronPart>();
        ar << kind << blur << enabled << part->kind;
        part->Serialize(ar);
        fill.Serialize(ar);
        return;
    }
    int32_t readKind = 0, partKind = 0;
    ar >> readKind >> blur >> enabled >> partKind;
    if (ar.IsBad())
        return;
    // The kind is read into a local and only compared, since the object's class is already fixed.
    // On a mismatch the part and fill stay as they were, but blur and enabled have already been
    // read.
    if (readKind != kind) {
        ar.Fail("decoration: kind " + std::to_string(readKind) + " inside a record tagged " +
                std::to_string(kind));
        return;
    }
    // The part's kind decides its class and so which fields follow; the part must exist before its
    // record can be read.
    std::unique_ptr<CAdronPart> readPart = CreateAdronPartForLoad(partKind);
    if (!readPart) {
        ar.Fail("decoration: border part kind " + std::to_string(partKind) +
                " is not one of 0 to " + std::to_string(CAdronPart::kLastKind));
        return;
    }
    readPart->Serialize(ar);
    part = std::move(readPart);
    fill.Serialize(ar);
}

void CAdron::Interpolate(const CAdron& a, const CAdron& b, float t) {
    // a or b may be this decoration: blend from copies of the fills.
    const CFillStyle from(a.fill), to(b.fill);
    InterpolateFillStyle(from, to, fill, t);
    // If either side has no part, this decoration keeps its own.
    if (a.part && b.part) {
        // A part of another class than a's could not take a's fields.
        if (!part || !SameClass(*part, *a.part))
            part = a.part->Clone();
        part->Interpolate(*a.part, *b.part, t);
    }
    blur = BlendInt(a.blur, b.blur, t);
}

std::unique_ptr<CAdron> CreateAdron(int32_t kind) {
    switch (kind) {
    case CAdron::kFace:
        return std::make_unique<CFaceAdron>();
    case CAdron::kEdge:
        return std::make_unique<CEdgeAdron>();
    case CAdron::kShadow:
        return std::make_unique<CShadowAdron>();
    case CAdron::kFrame:
        return std::make_unique<CFrameAdron>();
    case CAdron::kBrush:
        return std::make_unique<CBrushAdron>();
    case CAdron::kPipe:
        return std::make_unique<CPipeAdron>();
    default:
        return nullptr;
    }
}

// --- Face ---

std::unique_ptr<CAdron> CFaceAdron::Clone() const {
    return std::make_unique<CFaceAdron>(*this);
}

// --- Edge ---

std::unique_ptr<CAdron> CEdgeAdron::Clone() const {
    return std::make_unique<CEdgeAdron>(*this);
}

void CEdgeAdron::Serialize(CArchive& ar) {
    SerializeBase(ar);
    Transfer(ar, mode);
    Transfer(ar, width);
}

void CEdgeAdron::Interpolate(const CAdron& a, const CAdron& b, float t) {
    if (a.kind != b.kind)
        return;
    // Two decorations of one kind but not both CEdgeAdron still blend their shared fields; only
    // the width is left alone. Widths 2 and 6 at 0.25 give 1.5 + 1.5 = 3. The mode is not blended.
    const CEdgeAdron *pa = nullptr, *pb = nullptr;
    const bool own = Kindred(a, b, pa, pb);
    const float from = own ? pa->width : 0.0f, to = own ? pb->width : 0.0f;
    CAdron::Interpolate(a, b, t);
    if (own)
        width = BlendFloat(from, to, t);
}

// --- Shadow ---

CShadowAdron::CShadowAdron() : CAdron(kShadow), castPoint(0.5f, 0.5f, 10.0f) {
    castPoint.w = 1.0f;
    blur = 6;
}

std::unique_ptr<CAdron> CShadowAdron::Clone() const {
    return std::make_unique<CShadowAdron>(*this);
}

void CShadowAdron::Serialize(CArchive& ar) {
    SerializeBase(ar);
    Transfer(ar, mode);
    Transfer(ar, distance);
    Transfer(ar, angle);
    // Documents before that version hold no cast point, and reading one would consume the bytes
    // that follow; the shadow then keeps the value it had. Storing writes it whatever the version,
    // so a saved document must carry at least that version to read back in step.
    if (ar.IsStoring() || GetDocumentVersion() >= kShadowCastPointSince)
        Transfer(ar, castPoint);
}

void CShadowAdron::Interpolate(const CAdron& a, const CAdron& b, float t) {
    if (a.kind != b.kind)
        return;
    const CShadowAdron *pa = nullptr, *pb = nullptr;
    const bool own = Kindred(a, b, pa, pb);
    // a or b may be this decoration: read their fields before the blend.
    const float distances[2] = {own ? pa->distance : 0.0f, own ? pb->distance : 0.0f};
    const float angles[2] = {own ? pa->angle : 0.0f, own ? pb->angle : 0.0f};
    // Without two shadows these are mere fillers, as the method returns before using them.
    const CVector3 from = own ? pa->castPoint : castPoint, to = own ? pb->castPoint : castPoint;
    CAdron::Interpolate(a, b, t);
    if (!own)
        return;
    distance = BlendFloat(distances[0], distances[1], t);
    angle = BlendFloat(angles[0], angles[1], t);
    castPoint.x = BlendFloat(from.x, to.x, t);
    castPoint.y = BlendFloat(from.y, to.y, t);
    castPoint.z = BlendFloat(from.z, to.z, t);
    castPoint.w = BlendFloat(from.w, to.w, t);
}

// --- Frame ---

CFrameAdron::CFrameAdron() : CAdron(kFrame) {
    fill.colour = 0xff9f6f00;
}

std::unique_ptr<CAdron> CFrameAdron::Clone() const {
    return std::make_unique<CFrameAdron>(*this);
}

void CFrameAdron::Serialize(CArchive& ar) {
    SerializeBase(ar);
    Transfer(ar, thickness);
    Transfer(ar, cornerRadius);
    Transfer(ar, clip);
    Transfer(ar, margins.left);
    Transfer(ar, margins.top);
    Transfer(ar, margins.right);
    Transfer(ar, margins.bottom);
}

void CFrameAdron::Interpolate(const CAdron& a, const CAdron& b, float t) {
    if (a.kind != b.kind)
        return;
    const CFrameAdron *pa = nullptr, *pb = nullptr;
    // Only thickness and corner radius are blended here; clip and the margins stay as this frame
    // has them.
    if (Kindred(a, b, pa, pb)) {
        thickness = BlendInt(pa->thickness, pb->thickness, t);
        cornerRadius = BlendInt(pa->cornerRadius, pb->cornerRadius, t);
    }
    CAdron::Interpolate(a, b, t);
}

// --- Brush ---

std::unique_ptr<CAdron> CBrushAdron::Clone() const {
    return std::make_unique<CBrushAdron>(*this);
}

void CBrushAdron::Serialize(CArchive& ar) {
    // Unlike the other decorations here, the brush stores a field of its own ahead of the base
    // record, so a loader meets the stroke mode before the kind.
    Transfer(ar, strokeMode);
    SerializeBase(ar);
    // SerializeBase can fail the archive, for instance on a wrong kind; the brush is then left
    // unread.
    if (ar.IsBad())
        return;
    brush.Serialize(ar);
}

void CBrushAdron::Interpolate(const CAdron& a, const CAdron& b, float t) {
    if (a.kind != b.kind)
        return;
    const CBrushAdron *pa = nullptr, *pb = nullptr;
    if (Kindred(a, b, pa, pb))
        brush.Interpolate(pa->brush, pb->brush, t);
    CAdron::Interpolate(a, b, t);
}

// --- Pipe ---

std::unique_ptr<CAdron> CPipeAdron::Clone() const {
    return std::make_unique<CPipeAdron>(*this);
}

void CPipeAdron::Serialize(CArchive& ar) {
    SerializeBase(ar);
    Transfer(ar, width);
}

void CPipeAdron::Interpolate(const CAdron& a, const CAdron& b, float t) {
    // No kind test for the base blend; the width only between two pipes.
    const CPipeAdron *pa = nullptr, *pb = nullptr;
    // Between a pipe and an edge, say, fill, part and blur still blend while this pipe's width
    // stays.
    const bool own = Kindred(a, b, pa, pb);
    const float from = own ? pa->width : 0.0f, to = own ? pb->width : 0.0f;
    CAdron::Interpolate(a, b, t);
    if (own)
        width = BlendFloat(from, to, t);
}
