/*
 * Draws pictures displaced by one shared wave record. The wobble and the water wave take the same
 * path in CreateRenderer, which bends the control grid, builds a warp mesh from it and puts the
 * grid back; they differ in the displacement and its defaults. The circle wave leaves the grid
 * alone and builds a ripple mesh from the frame's camera, so its Render must store the frame
 * before the mesh is rebuilt. Step moves the phase on, and the drawing code reads it from the same
 * record.
 */
#include "effects/sfx/water_effects.h"

#include "effects/core/effect_registry.h"
#include "effects/core/water_grid_mesh.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"

#include <cmath>

namespace {

// Document version from which the water effects store their lights.
constexpr uint16_t kWaterLightsSince = 38;

} // namespace

CWaterWobbleEffect::CWaterWobbleEffect() : CWaterWobbleEffect(kWaterWobbleEffectId) {}

// Derived effects pass their own id through here and then overwrite the defaults that differ, so a
// change here reaches them too: the water wave keeps strength 40 and velocity 180 from this list.
CWaterWobbleEffect::CWaterWobbleEffect(int effectId) : CMeshFormEffect(effectId) {
    cols = 15;
    rows = 15;
    wave.wave.strength = 40;
    wave.wave.frequency = 40;
    wave.wave.velocity = 180;
    wave.wave.progress = 0;
}

void CWaterWobbleEffect::Step() {
    // With the default velocity 180 and frequency 40, one step adds 0.018 to the wobble's shift,
    // about 0.23 radians of phase. The water wave takes progress itself as radians, so there a
    // step is a whole radian.
    wave.wave.progress += 1;
    modified = 1;
}

CWaveSliderRanges CWaterWobbleEffect::GetSliderRanges() const {
    return {{0, 200}, {20, 100}, {10, 1000}};
}

float CWaterWobbleEffect::StrengthScale() const {
    // The grid lies over the picture's rectangle; a picture rasterised at
    // another scale is drawn over its canvas-size rectangle, so a length in
    // canvas pixels is this many grid units.
    const std::optional<CLaidRect> laid = LaidOverCanvasRect();
    // Written as a negated comparison so that a zero, negative or NaN width also takes the plain
    // scale and never reaches the division below.
    if (!laid || !(laid->right > laid->left))
        return 0.1f;
    // A rect 400 wide laid over 200 canvas pixels gives 0.2, so strength 40 moves a point by up to
    // 8 grid units on each axis.
    return 0.1f * float(rect.right - rect.left) / (laid->right - laid->left);
}

void CWaterWobbleEffect::ApplyDisplacement() {
    const CWaveParams& w = wave.wave;
    // At frequency 40, k is about 12.57, so the phase makes two full turns while a + b grows by 1.
    const float k = w.frequency * 0.31415924f;
    const float amount = w.strength * StrengthScale();
    const float shift = w.progress * w.velocity * 0.0001f;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            // a and b run from -0.5 to 0.5 across the picture. The grid needs at least two columns
            // and two rows, as the divisors are the counts less one.
            const float a = float(j) / float(cols - 1) - 0.5f;
            const float b = float(i) / float(rows - 1) - 0.5f;
            CFPoint& p = points[size_t(i) * size_t(cols) + size_t(j)];
            // Progress enters the x term alone: points swing sideways over time while their
            // vertical offset stays as strength and frequency set it.
            p.x += std::cos((a + b + shift) * k) * amount;
            p.y += std::sin((a + b) * k) * amount;
        }
}

std::unique_ptr<CFormMesh> CWaterWobbleEffect::CreateRenderer() {
    EnsureGrid();
    // ApplyDisplacement adds to the points in place. Without this copy each new mesh would start
    // from the last one's displaced grid and the distortion would pile up.
    const std::vector<CFPoint> kept = points;
    ApplyDisplacement();
    std::unique_ptr<CFormMesh> warp = CreateWarpMesh();
    points = kept;
    return warp;
}

void CWaterWobbleEffect::Serialize(CArchive& ar) {
    CMeshFormEffect::Serialize(ar);
    if (ar.IsBad())
        return;
    wave.wave.Serialize(ar);
    if (ar.IsStoring())
        ar << storedValueA << storedValueB << storedColor << lightOn;
    else
        ar >> storedValueA >> storedValueB >> storedColor >> lightOn;
    // Storing writes the lights regardless of version. Loading a document of version 37 or lower
    // leaves the lights as they are, because reading them would consume bytes that belong to what
    // follows.
    if (ar.IsStoring() || GetDocumentVersion() >= kWaterLightsSince)
        for (CLightParams& light : lights)
            light.Serialize(ar);
}

// --- Water wave ----------------------------------------------------------------

CWaterWaveEffect::CWaterWaveEffect() : CWaterWobbleEffect(kWaterWaveEffectId) {
    cols = 16;
    rows = 16;
    wave.wave.frequency = 330;
}

CWaveSliderRanges CWaterWaveEffect::GetSliderRanges() const {
    return {{0, 200}, {20, 1000}, {10, 200}};
}

// Sums three waves as pairs, cosines in n and sines in q, then turns the pair by progress. With
// strength 40 and a scale of 0.04, the sum at the picture's centre is 80 + 40 + 10 = 130, an
// offset of 5.2 units.
void CWaterWaveEffect::ApplyDisplacement() {
    const CWaveParams& w = wave.wave;
    const float h = w.frequency * 0.1f;
    const float l = w.strength * 2;
    // 0.04 of the sum, in the same units as the wobble's strength x 0.1.
    const float scale = 0.04f * StrengthScale() / 0.1f;
    const float turnCos = std::cos(w.progress), turnSin = std::sin(w.progress);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            const float c = float(j) / float(cols - 1) - 0.5f;
            const float e = float(i) / float(rows - 1) - 0.5f;
            const float r = std::sqrt(e * e + c * c);
            // The ripple fades outwards: full strength l at the centre, about 0.24 l at a corner,
            // where r is 0.71.
            const float radial = std::exp(-2 * r) * l;
            const float n = std::cos(h * r) * radial + std::cos((e + c) * h / 2) * l / 2 +
                            std::cos((0.85f * c - e) * h * 0.1f) * l / 8;
            const float q = std::sin(h * r) * radial + std::sin((e + c) * h / 2) * l / 2 +
                            std::sin((0.85f * c - e) * h * 0.1f) * l / 8;
            CFPoint& p = points[size_t(i) * size_t(cols) + size_t(j)];
            // A plain rotation: each point's offset keeps its length and circles the rest position
            // once per 2 pi of progress.
            p.x += scale * (n * turnCos - q * turnSin);
            p.y += scale * (q * turnCos + n * turnSin);
        }
}

// --- Circle water wave -----------------------------------------------------------

CCircleWaterWaveEffect::CCircleWaterWaveEffect() : CWaterWobbleEffect(kCircleWaterWaveEffectId) {
    cols = 10;
    rows = 60;
    wave.wave.strength = 30;
    wave.wave.frequency = 20;
    wave.wave.velocity = 10;
    // The reverse of the wobble's defaults: the light starts off, but its controls are shown.
    lightOn = 0;
    hideLightControls = 0;
}

CWaveSliderRanges CCircleWaterWaveEffect::GetSliderRanges() const {
    return {{0, 200}, {10, 100}, {10, 100}};
}

bool CCircleWaterWaveEffect::UsesCanvasRect() const {
    return LaysOutOverCanvasRect(rect, pictureScale, canvasRect);
}

std::unique_ptr<CFormMesh> CCircleWaterWaveEffect::CreateRenderer() {
    auto water = std::make_unique<CWaterGridMesh3D>(CameraForFrame(frame), frame.view.GetZoom());
    const float range[4] = {texU0, texU1, texV0, texV1};
    SetUpMesh(*water, rect, range, transform, pictureScale, canvasRect);
    // Scaled on a copy, so the key keeps the user's values. The default 30, 20 and 10 reach the
    // mesh as 3, 2 and 1; progress passes unscaled.
    CWaveParams w = wave.wave;
    w.strength *= 0.1f;
    w.frequency *= 0.1f;
    w.velocity *= 0.1f;
    water->SetWave(w);
    if (!water->Build())
        return nullptr;
    water->Update();
    return water;
}

void CCircleWaterWaveEffect::Render(int alpha, const CFrameRequest& drawing) {
    // CreateRenderer takes the camera and zoom from this member, so it must be set before
    // RebuildMesh.
    frame = drawing;
    EnableScissor(true, frame);
    {
        // The scope puts back the matrices, viewport, lighting, normalising
        // and shading: nothing of the lit drawing reaches the next figure.
        const C3DDrawScope scope(CameraForFrame(frame));
        if (lightOn) {
            CFPoint size;
            if (UsesCanvasRect()) {
                size = CFPoint(float(canvasRect.right - canvasRect.left),
                               float(canvasRect.bottom - canvasRect.top));
            } else {
                // Dividing by pictureScale brings a rasterised size back to canvas size: 800
                // pixels at scale 2 give the lights 400.
                const RECT& r = sourceImage ? sourceImage->rect : rect;
                size = CFPoint(float(r.right - r.left) / pictureScale,
                               float(r.bottom - r.top) / pictureScale);
            }
            EnableLights(lights, size.x, size.y, alpha, CLightingSetup{1.0f, true, false});
        }
        // Rebuilt on every draw from the frame's camera and the key: a
        // resized canvas, a moved figure or a new phase are all taken.
        RebuildMesh();
        BindTexture();
        const C3DTextureEdges edges(UsesCanvasRect());
        if (mesh)
            mesh->Render(OpacityColour(alpha));
    }
    EnableScissor(false, frame);
    modified = 0;
}

void RegisterWaterEffects() {
    RegisterFormEffect<CWaterWobbleEffect, CWaterEffectParam>();
    RegisterFormEffect<CCircleWaterWaveEffect, CWaterEffectParam>();
    RegisterFormEffect<CWaterWaveEffect, CWaterEffectParam>();
}
