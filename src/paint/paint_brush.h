// The paint brush record: the settings the user edits (tip, size, spacing,
// style, texture layers, curves, paint and name), their archive form, and
// the pictures the dab engine derives from them (kept as caches that every
// copy drops).
#pragma once

#include "foundation/fill/blend_params.h"
#include "foundation/fill/fill_style.h"
#include "foundation/geometry/tone_curve.h"
#include "foundation/io/random_generator.h"
#include "foundation/raster/argb_image.h"
#include "foundation/raster/byte_mask.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CArchive;
class COilPaintStamper;

// A pressure response: 256 control points on 0..255 x 0..255, of which the
// first count are in use, evaluated in percent through a spline rescaled to
// 0..100 on both axes.
class CBrushCurveTable {
public:
    static constexpr int kMaxPoints = 256;

    std::array<CFPoint, kMaxPoints> points;
    int32_t count = 2;
    int32_t linear = 0;

    CBrushCurveTable();
    void Reverse();
    void Reset();
    void Invert();
    void GetCurve(CSplineCurve& curve) const;
    void SetCurve(const CToneCurve& curve);
    void Rebuild();
    // Percent in, percent out; Rebuild first.
    float Evaluate(float percent) { return m_curve.Evaluate(percent); }
    // int32 count, count points (two floats), int32 linear flag. A count
    // outside 0..256 fails the archive.
    void Serialize(CArchive& ar);

private:
    CSplineCurve m_curve;
};

// One stamp: where its dab is centred (canvas pixels), the stroke direction
// in degrees and the pen pressure 0..1.
struct CStampParams {
    int x = 0;
    int y = 0;
    float direction = 0.0f;
    float pressure = 1.0f;
};

// One entry of the "Oil Paint" work buffer per dab pixel: the paint picked up
// from the canvas and whether the entry holds any yet.
struct COilCell {
    uint32_t colour = 0;
    uint8_t loaded = 0;
    uint8_t reserved[3] = {0, 0, 0};
};
static_assert(sizeof(COilCell) == 8);

// Document versions from which a brush stores a field.
constexpr uint16_t kBrushTransparencyLinearSince = 43;
constexpr uint16_t kBrushTransitionsSince = 45;     // end and start transitions
constexpr uint16_t kBrushStrokeDirectionSince = 50; // track the stroke direction
constexpr uint16_t kBrushMaterialSince = 50;        // material texture and tone
constexpr uint16_t kBrushSensitivitySince = 51;     // alpha and size sensitivity

class CPaintBrush {
public:
    static constexpr int kMaxTransparencyPoints = 256;
    // Largest tip a stored brush may have, in pixels either way: the dab
    // engine makes a few pictures of its square.
    static constexpr float kMaxStoredSize = 4096.0f;

    enum Style {
        kPaintBrush = 0,
        kBristle = 1,
        kChalk = 2,
        kOilPaint = 3,
        kChineseBrush = 4,
        kCrayon = 5,
        kCharCoal = 6,
    };

    // Persistent settings, in their declaration order.
    int32_t shape = 0; // 0 elliptical, 1 rectangle
    float size = 16.0f;
    float aspect = 1.0f;
    float angle = 0.0f;    // degrees
    float spacing = 30.0f; // percent of the size
    float endTransition = 10.0f;
    float startTransition = 10.0f;
    std::array<CFPoint, kMaxTransparencyPoints> transparencyPoints;
    int32_t transparencyCount = 2;
    CBrushCurveTable alphaSensitivity;
    CBrushCurveTable sizeSensitivity;
    int32_t tipResourceId = -1;
    CFillStyle paint;
    int32_t transparencyLinear = 0;
    int32_t trackStrokeDirection = 0;
    int32_t pressureSimulation = 0; // set by the tools for a stroke; never stored
    CBlendParams shapeTexture;
    CBlendParams materialTexture;
    CBlendParams tone;
    int32_t textureScale = 1;
    int32_t style = kPaintBrush;
    float distribute = 0.5f;
    float density = 0.9f;
    std::string name;

    CPaintBrush();
    ~CPaintBrush();
    CPaintBrush(const CPaintBrush& other);
    // Copies every setting, the pressure-simulation flag included, and drops
    // the caches.
    CPaintBrush& operator=(const CPaintBrush& other);
    // The same copy without the paint: the receiving brush keeps its colour.
    void CopySettings(const CPaintBrush& other);
    // The numeric settings become b t + a (1 - t); the paint is interpolated;
    // the transparency points only when both brushes use the same count.
    void Interpolate(const CPaintBrush& a, const CPaintBrush& b, float t);
    // Reading fails the archive, naming the field, on settings no dab can
    // be made from (see CheckSettings).
    void Serialize(CArchive& ar);
    // False, with the field named in why, when a number is not finite, the
    // size passes kMaxStoredSize either way, the aspect leaves -1..1, or the
    // density or the hair spread leaves 0..1.
    bool CheckSettings(std::string& why) const;

    // Transparency curve edits.
    void ReverseTransparency();
    void ResetTransparency();
    void InvertTransparency();
    void GetTransparencyCurve(CSplineCurve& curve) const;
    void SetTransparencyCurve(const CToneCurve& curve);

    // --- Dab engine ---
    // Builds the dab, pristine dab, scaled-dab buffer, oil work buffer (Oil
    // Paint), crayon table (Crayon); applies the style to the tip and loads
    // the tone and texture layers.
    void PrepareDab();
    // The figure model's name for the same preparation, made before a stroke.
    void PrepareTips() { PrepareDab(); }
    // Makes the next stamp from the pristine dab; random styles draw from
    // the stroke's generator.
    void ApplyStampEffects(const CStampParams& stamp, CRandomGenerator& random);
    // The picture to blend for the current stamp (null before PrepareDab).
    const CArgbImage* GetStampImage() const;
    // Pixels to the next stamp at a pressure, never below 1.
    float GetSpacing(float pressure);
    void BuildTipMask();
    const CByteMask* GetTipMask() const { return m_tipMask.get(); }
    // Erase-type tools: the inverted tip, and its pressure-scaled copy.
    void BuildEraseMasks();
    void ScaleEraseMaskForPressure(float pressure);
    const CByteMask* GetEraseMask() const;
    // Integer bounds of the turned, squashed dab, moved by (-(w/2), +(h/2)).
    void GetDabRect(RECT& out) const;
    // The unturned dab as the dab texture holds it: the paint with the tip's
    // opacity in a 3-pixel clear frame, (size + 6) pixels square.
    CArgbImage BuildDabTextureImage();
    // Size from the shape texture picture ("Set As Brush Size").
    void FitSizeToShapeTexture();
    // Frees the outline and the cursor picture.
    void DropDerivedCaches();
    void DropCaches();
    std::vector<COilCell>* GetOilBuffer() { return m_oilBuffer.empty() ? nullptr : &m_oilBuffer; }
    const CArgbImage* GetDab() const { return m_dab.get(); }
    const CArgbImage* GetPristineDab() const { return m_pristine.get(); }
    const CByteMask* GetToneMask() const { return m_toneMask.get(); }
    const CByteMask* GetTextureMask() const { return m_textureMask.get(); }
    const std::vector<std::pair<int16_t, int16_t>>& GetCrayonTable() const { return m_crayonTable; }

    // --- Previews (the caller draws the captions) ---
    // A sample stroke of length L on white, centred in the rectangle of the
    // target; returns the reduction k the caller shows as "X%d".
    int DrawStrokePreview(CArgbImage& target, const RECT& r, int length);
    // One dab centred in the rectangle on white; returns k.
    int DrawDabPreview(CArgbImage& target, const RECT& r);
    // A width x height white picture with the stroke preview in (2, 2, h-4, h-4).
    CArgbImage MakePreviewBitmap(int width, int height, int length);

private:
    void SetDefaultCurvePoints();
    void CopyAllButPaint(const CPaintBrush& other);
    void BuildShapedTip(CByteMask& tip, int w);
    void ApplyStyleToTip(CByteMask& tip);
    void ApplyShapeTexture(CByteMask& tip);
    void LoadLayers();
    void PrepareDirectDab();
    void PrepareTurnedDab();
    void BuildCrayonTable();
    void ApplyStylePattern(CRandomGenerator& random);

    std::unique_ptr<CByteMask> m_toneMask;
    std::unique_ptr<CByteMask> m_tipMask;
    std::unique_ptr<CByteMask> m_textureMask;
    std::unique_ptr<CArgbImage> m_dab;
    std::unique_ptr<CArgbImage> m_pristine;
    std::unique_ptr<CArgbImage> m_scaled;
    std::vector<COilCell> m_oilBuffer;
    std::unique_ptr<COilPaintStamper> m_oilStamper;
    std::vector<std::pair<int16_t, int16_t>> m_crayonTable;
    std::vector<std::vector<CFPoint>> m_outline;
    float m_iconScale = 1.0f;
    // The tip's own randomness (Bristle noise, Chinese Brush hairs), reseeded
    // at every preparation so a brush always makes the same tip.
    CRandomGenerator m_tipRandom;
};

// What the brush engine needs from the layers above it: the picture loader
// for texture layers and the fill renderer. The figure model installs both
// at start-up; without them layers are left out and only solid paint renders.
struct CBrushServices {
    // kind: 0 material, 10 brush texture, 11 pattern. Null when not loaded.
    std::unique_ptr<CByteMask> (*loadTextureImage)(const std::string& path, float degree, int kind,
                                                   float scale, bool reverse) = nullptr;
    // Renders the fill into the whole image; false when it cannot.
    bool (*renderFillToImage)(const CFillStyle& fill, CArgbImage& image) = nullptr;
};
void SetBrushServices(const CBrushServices& services);
const CBrushServices& GetBrushServices();
