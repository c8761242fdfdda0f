// Fill styles: how an area is painted (a solid colour, a gradient or an image
// file, with a named procedural texture laid over it), their parts, copy,
// comparison, interpolation and archive form.
#pragma once

#include "foundation/fill/texture_ref.h"
#include "foundation/geometry/geometry.h"
#include "foundation/geometry/transform.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CArchive;

// Document versions from which fills store a field.
constexpr uint16_t kTexturePlacementSince = 30; // an image fill's placement
constexpr uint16_t kFillTextureSince = 61;      // a fill style's texture reference

// How the image of an image fill is adjusted and laid into the rectangle:
// seven 4-byte values in this order.
struct CTexturePlacement {
    float brightness = 0.0f; // percent
    float hue = 0.0f;
    float saturation = 0.0f;
    float contrast = 0.0f;
    int32_t flip = 0;
    int32_t mirror = 0;
    int32_t fillStyle = 0;
};

class CGradientFill {
public:
    static constexpr int kMaxStops = 256;

    std::array<uint32_t, kMaxStops> colours{};
    std::array<float, kMaxStops> positions{};
    std::array<float, kMaxStops - 1> midPoints{};
    uint16_t stopCount = 5;
    int32_t repeatCount = 1;
    float angle = 45.0f;
    int32_t repeatMode = 0;
    int32_t shapeKind = 0;
    int32_t extraValue = 0;
    std::array<CFPoint, 4> points{};

    CGradientFill();
    // The stops the arrays hold: a count set past 256 is taken as 256.
    int StopsInUse() const { return stopCount < kMaxStops ? stopCount : kMaxStops; }
    // uint16 count n; per stop colour, position and (but the last) mid-point;
    // repeat count, angle, repeat mode, shape kind, four points, extra value.
    void Serialize(CArchive& ar);
};

// Fill parts. The part kind is the archive tag of the typed part.
class CFill {
public:
    int32_t partKind;

    explicit CFill(int32_t kind = 7) : partKind(kind) {}
    virtual ~CFill() = default;
    virtual void Serialize(CArchive& ar);
};

class CImageFill : public CFill {
public:
    std::string path;
    RECT crop{0, 0, 0, 0}; // copied, never archived
    // Where an unplaced picture is scaled to, in the filled image's
    // coordinates; empty: the whole image. Copied, never archived.
    RECT target{0, 0, 0, 0};
    CTexturePlacement placement;

    CImageFill() : CFill(1) {}
    void Serialize(CArchive& ar) override;

protected:
    explicit CImageFill(int32_t kind) : CFill(kind) {}
};

class CWeightedImageFill : public CImageFill {
public:
    float weight = 1.0f;

    CWeightedImageFill() : CImageFill(0) {}
    // The part kind and the weight; the image base is not stored.
    void Serialize(CArchive& ar) override;
};

class CPlacedImageFill : public CImageFill {
public:
    float weight = 1.0f;
    CTransform2D transform;

    CPlacedImageFill();
    void Serialize(CArchive& ar) override;
};

class CGradientPairFill : public CFill {
public:
    CGradientFill first;  // the one painted
    CGradientFill second; // carried along

    CGradientPairFill() : CFill(4) {}
    void Serialize(CArchive& ar) override;
};

class CFillStyle {
public:
    int32_t kind = 0; // 0 colour, 1 gradient, 2 image file
    uint32_t colour = 0xffaf8f00;
    std::unique_ptr<CWeightedImageFill> weightedPart;
    std::unique_ptr<CPlacedImageFill> placedPart;
    CTextureRef texture;
    std::unique_ptr<CFill> typedPart;

    CFillStyle() = default;
    CFillStyle(const CFillStyle& other) { Copy(other); }
    CFillStyle& operator=(const CFillStyle& other) {
        Copy(other);
        return *this;
    }

    // Deep copy; onto itself it does nothing.
    void Copy(const CFillStyle& other);
    // Same kind, the same colour for kind 0, equal textures and equal typed
    // parts (an image part's path and placement, a gradient part's first
    // gradient word for word); a missing typed part on either side counts
    // as equal. The two optional image parts take no part.
    bool IsEqual(const CFillStyle& other) const;
    void SetSolidColour(uint32_t argb);
    // The typed part becomes a gradient part whose first gradient is a copy
    // of the one given; the kind stays.
    void SetGradient(const CGradientFill& gradient);
    // The first gradient of a gradient part; false without one.
    bool GetGradient(CGradientFill& out) const;
    // The typed part becomes an image part of that file; a kind-2 fill keeps
    // the placement of the image part it has. The kind stays.
    void SetImageFile(const std::string& path);
    bool GetImageFile(std::string& out) const;
    // A kind-2 fill painting exactly that file (byte-wise comparison).
    bool UsesImageFile(const std::string& path) const;
    // The typed part as a gradient pair, or null.
    const CGradientPairFill* GradientPart() const;
    const CImageFill* ImagePart() const;
    // int32 kind, uint32 colour, three flagged parts, the texture reference
    // (read from document version 61 on). Loading first drops the parts; a
    // typed part whose own record names another kind fails the archive.
    void Serialize(CArchive& ar);
};

// out becomes a copy of from, then the colours or gradients move toward to.
void InterpolateFillStyle(const CFillStyle& from, const CFillStyle& to, CFillStyle& out, float t);
void InterpolateGradient(const CGradientFill& from, const CGradientFill& to, float t,
                         CGradientFill& out);
