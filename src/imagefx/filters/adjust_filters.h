// The paint filters with dialogs of their own: Fill, Saturation/Hue
// Adjust, Curve Adjust, Color Emboss and Brightness/Contrast. Each keeps
// the alpha of every pixel unless said otherwise.
#pragma once

#include "figures/decorations/adron_part.h"
#include "foundation/fill/fill_style.h"
#include "foundation/geometry/tone_curve.h"
#include "imagefx/filters/paint_filter.h"

#include <array>
#include <cstdint>

struct CBrightContrastParams {
    int32_t brightness = 0;
    int32_t contrast = 0;
    bool operator==(const CBrightContrastParams&) const = default;
};

class CBrightContrastPaintFilter : public CParamPaintFilter<CBrightContrastParams> {
public:
    const char* GetName() const override { return "Brightness/Contrast"; }
    int GetMenuKind() const override { return kMenuColour; }
    bool HasDialog() const override { return true; }

protected:
    void Filter(CArgbImage& work) override;
};

// Percent, -100 to 100; the dialog shows only hue and saturation.
struct CHueSatParams {
    float brightness = 0;
    float hue = 0;
    float saturation = 0;
    float contrast = 0;
    bool operator==(const CHueSatParams&) const = default;
};

class CHueSatPaintFilter : public CParamPaintFilter<CHueSatParams> {
public:
    const char* GetName() const override { return "Saturation/Hue Adjust"; }
    int GetMenuKind() const override { return kMenuColour; }
    bool HasDialog() const override { return true; }

protected:
    void Filter(CArgbImage& work) override;
};

// The curve of all channels, then red, green and blue; each over 0..255
// both ways.
struct CCurveParams {
    std::array<CToneCurve, 4> curves;
    CCurveParams();
    bool operator==(const CCurveParams& other) const;
};
// The identity: control points (0, 0) and (255, 255), x and y 0 to 255.
CToneCurve IdentityToneCurve();
// The 256 entries of a curve's table: its value at each level, truncated
// and kept within 0..255.
std::array<uint8_t, 256> ToneCurveTable(const CToneCurve& curve);

class CCurvePaintFilter : public CParamPaintFilter<CCurveParams> {
public:
    const char* GetName() const override { return "Curve Adjust"; }
    int GetMenuKind() const override { return kMenuColour; }
    bool HasDialog() const override { return true; }
    void SetCurves(const CCurveParams& curves) { SetParams(curves); }

protected:
    void Filter(CArgbImage& work) override;
};

struct CFillParams {
    CFillStyle fill;
    bool operator==(const CFillParams& other) const { return fill.IsEqual(other.fill); }
};

// The work picture becomes the fill; written back, it replaces only the
// selected pixels. Rendered without OpenGL, the same on the worker as on
// the window thread.
class CFillPaintFilter : public CParamPaintFilter<CFillParams> {
public:
    const char* GetName() const override { return "Fill"; }
    int GetMenuKind() const override { return kMenuFilter; }
    bool HasDialog() const override { return true; }
    void SetFillStyle(const CFillStyle& fill) { SetParams(CFillParams{fill}); }
    // The dialog's starting fill (the colour panel's current one), before
    // the worker starts.
    void ResetFillStyle(const CFillStyle& fill) { ResetParams(CFillParams{fill}); }

protected:
    void Filter(CArgbImage& work) override;
};

// A lit relief of the picture's grey levels over a background fill.
struct CColorEmbossParams {
    CReliefPart relief{CAdronPart::kStyle3D};
    CFillStyle background;
    bool operator==(const CColorEmbossParams& other) const;
};

class CColorEmbossPaintFilter : public CParamPaintFilter<CColorEmbossParams> {
public:
    const char* GetName() const override { return "Color Emboss"; }
    int GetMenuKind() const override { return kMenuFilter; }
    bool HasDialog() const override { return true; }

protected:
    void Filter(CArgbImage& work) override;
};
