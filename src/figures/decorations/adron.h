// Decorations ("Adron" is the program's word): the layers drawn from a
// figure's outline (a face, an edge line, a shadow, a frame, a brush
// stroke, a pipe), each with its own fill and an optional border part.
#pragma once

#include "figures/decorations/adron_part.h"
#include "foundation/fill/fill_style.h"
#include "foundation/geometry/geometry.h"
#include "paint/paint_brush.h"

#include <cstdint>
#include <memory>

class CArchive;

class CAdron {
public:
    enum Kind : int32_t {
        kFace = 0,
        kEdge = 1,
        kShadow = 2,
        kFrame = 3,
        kBrush = 4,
        kPipe = 5,
    };
    static constexpr int32_t kLastKind = kPipe;

    int32_t kind;
    CFillStyle fill;                  // opaque black unless the kind says otherwise
    std::unique_ptr<CAdronPart> part; // the border part; kind 0 is "None"
    int32_t blur = 0;                 // pixels, applied to the decoration's mask
    int32_t enabled = 1;              // 0: adds nothing, still shapes the running masks

    virtual ~CAdron();
    CAdron& operator=(const CAdron&) = delete;

    // A deep copy: the part cloned, the fill and a brush copied.
    virtual std::unique_ptr<CAdron> Clone() const = 0;
    // The kind's record (see each kind); reading fails the archive for a
    // kind inside the record other than this decoration's, or an unknown
    // part kind.
    virtual void Serialize(CArchive& ar);
    // Sets this decoration to the blend of a and b at t: the fill, the part
    // and the blur; the kinds add their own fields.
    virtual void Interpolate(const CAdron& a, const CAdron& b, float t);

protected:
    explicit CAdron(int32_t adronKind);
    CAdron(const CAdron& other);
    // int32 kind, blur, enabled, part kind, the part record, the fill record.
    void SerializeBase(CArchive& ar);
};

// A decoration of a stored kind tag, with its defaults; null outside 0..5.
std::unique_ptr<CAdron> CreateAdron(int32_t kind);

// The figure's own area.
class CFaceAdron : public CAdron {
public:
    CFaceAdron() : CAdron(kFace) {}
    std::unique_ptr<CAdron> Clone() const override;
};

class CEdgeAdron : public CAdron {
public:
    int32_t mode = 1; // which ring of the outline it covers, 0-3
    float width = 3.0f;

    CEdgeAdron() : CAdron(kEdge) {}
    std::unique_ptr<CAdron> Clone() const override;
    // The base record, int32 mode, float32 width.
    void Serialize(CArchive& ar) override;
    void Interpolate(const CAdron& a, const CAdron& b, float t) override;
};

// Document version from which a shadow stores its cast point.
constexpr uint16_t kShadowCastPointSince = 31;

class CShadowAdron : public CAdron {
public:
    // 0 directional shadow of the previous layer, 1 the previous layer's
    // mask moved by the offset, 2 cast towards the cast point.
    int32_t mode = 0;
    float distance = 2.0f;
    float angle = 315.0f; // degrees
    CVector3 castPoint;   // (0.5, 0.5, 10) with w 1; w is not stored

    CShadowAdron();
    std::unique_ptr<CAdron> Clone() const override;
    // The base record, int32 mode, float32 distance and angle, [from
    // kShadowCastPointSince] the cast point's x, y, z.
    void Serialize(CArchive& ar) override;
    void Interpolate(const CAdron& a, const CAdron& b, float t) override;
};

class CFrameAdron : public CAdron {
public:
    RECT margins{8, 8, 8, 8};
    int32_t thickness = 8;
    int32_t cornerRadius = 8;
    int32_t clip = 1; // the frame also clips the figure's picture

    CFrameAdron();
    std::unique_ptr<CAdron> Clone() const override;
    // The base record, int32 thickness, corner radius and clip flag, then
    // the margins left, top, right, bottom (four int32).
    void Serialize(CArchive& ar) override;
    // Thickness and corner radius blend; margins and clip flag stay.
    void Interpolate(const CAdron& a, const CAdron& b, float t) override;
};

class CBrushAdron : public CAdron {
public:
    int32_t strokeMode = 2;
    CPaintBrush brush;

    CBrushAdron() : CAdron(kBrush) {}
    std::unique_ptr<CAdron> Clone() const override;
    // int32 stroke mode first, then the base record, then the brush record.
    void Serialize(CArchive& ar) override;
    void Interpolate(const CAdron& a, const CAdron& b, float t) override;
};

class CPipeAdron : public CAdron {
public:
    float width = 8.0f;

    CPipeAdron() : CAdron(kPipe) {}
    std::unique_ptr<CAdron> Clone() const override;
    // The base record, float32 width.
    void Serialize(CArchive& ar) override;
    void Interpolate(const CAdron& a, const CAdron& b, float t) override;
};
