// The border parts of a decoration: what gives it relief. Kind 0 is "None";
// the concave-convex embossing, the lit bevels ("3D Style", "Drill",
// "Emboss"), the gradient that follows the outline and the rounded lit face
// add their own settings.
#pragma once

#include "foundation/fill/fill_style.h"
#include "foundation/fill/light_params.h"
#include "foundation/geometry/geometry.h"

#include <array>
#include <cstdint>
#include <memory>

class CArchive;

class CAdronPart {
public:
    enum Kind : int32_t {
        kNone = 0,
        kConcaveConvex = 1,
        kStyle3D = 2,
        kDrill = 3,
        kEmboss = 4,
        kGradient = 5,
        kConcaveConvexAlt = 6, // an older tag of the concave-convex part
        kLight = 7,
    };
    static constexpr int32_t kLastKind = kLight;

    int32_t kind = kNone;

    CAdronPart() = default;
    explicit CAdronPart(int32_t partKind) : kind(partKind) {}
    virtual ~CAdronPart();

    virtual std::unique_ptr<CAdronPart> Clone() const;
    // The part's record; it begins with the int32 kind. Reading a kind other
    // than the one this part was made for fails the archive.
    virtual void Serialize(CArchive& ar);
    // Sets this part to the blend of a and b at t; the base takes a's kind.
    virtual void Interpolate(const CAdronPart& a, const CAdronPart& b, float t);

protected:
    void SerializeKind(CArchive& ar);
};

// The part a stored decoration names by its part kind, ready to read its
// record; null for a kind outside 0..7.
std::unique_ptr<CAdronPart> CreateAdronPartForLoad(int32_t partKind);

// Document version from which a concave/convex part stores its mode.
constexpr uint16_t kConcaveConvexModeSince = 46;

class CConcaveConvexPart : public CAdronPart {
public:
    int32_t depth = 5;
    int32_t angle = 45; // degrees
    int32_t blur = 3;
    uint32_t colour = 0xFFFFFF00;
    int32_t mode = 0; // 0 shading, any other value brightening

    explicit CConcaveConvexPart(int32_t partKind = kConcaveConvex) : CAdronPart(partKind) {}

    std::unique_ptr<CAdronPart> Clone() const override;
    // int32 kind, depth, [from kConcaveConvexModeSince] mode, angle, blur;
    // uint32 colour.
    void Serialize(CArchive& ar) override;
    // Depth, angle and blur blend as integers, the colour channel-wise; the
    // mode stays. Only between parts of the same kind.
    void Interpolate(const CAdronPart& a, const CAdronPart& b, float t) override;
};

// A lit bevel surface. Each light's extra value is its on switch.
class CReliefPart : public CAdronPart {
public:
    int32_t profile = 0; // 0 linear, 1 convex, 2 concave quarter circle, 3 smoothstep
    int32_t reserved = 0;
    float softness = 90.0f;
    float depth = 30.0f;
    CVector3 eye; // x, y fractions of the padded picture, z absolute; w 1
    float exponent = 30.0f;
    uint32_t specularColour = 0xffa0a0a0;
    std::array<CLightParams, 3> lights;

    // The defaults of a kind: "Drill" (3) raises its lights' y to -8, turns
    // the third light on and takes the convex profile.
    explicit CReliefPart(int32_t partKind = kStyle3D);

    std::unique_ptr<CAdronPart> Clone() const override;
    // int32 kind, profile, reserved; float32 softness, depth; eye x, y, z;
    // float32 exponent; uint32 specular colour; three light records.
    void Serialize(CArchive& ar) override;
    // Between parts of the same kind: a's fields, with softness, depth, the
    // eye, the light directions and colours and the specular colour blended.
    void Interpolate(const CAdronPart& a, const CAdronPart& b, float t) override;
};

class CGradientPart : public CAdronPart {
public:
    int32_t profile = 0;
    int32_t extraInt = 0;     // archived and copied only
    float extraFloat = 35.0f; // archived and copied only
    CGradientFill gradient;

    CGradientPart() : CAdronPart(kGradient) {}

    std::unique_ptr<CAdronPart> Clone() const override;
    // int32 kind, profile, int32 and float32 extra values, the gradient.
    void Serialize(CArchive& ar) override;
    // Between parts of the same kind: a's settings with the gradients blended.
    void Interpolate(const CAdronPart& a, const CAdronPart& b, float t) override;
};

// The rounded lit face. Its light is not stored; only the three values and
// the depth are.
class CLightPart : public CAdronPart {
public:
    std::array<int32_t, 3> values{0, 0, 0};
    CLightParams light;
    float depth = 12.0f;

    CLightPart() : CAdronPart(kLight) {}

    std::unique_ptr<CAdronPart> Clone() const override;
    // int32 kind, the three int32 values, float32 depth.
    void Serialize(CArchive& ar) override;
};
