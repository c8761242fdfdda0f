// What the 3-D form effects share: their single-value keys, the mesh base
// that lays a picture out in front of the perspective camera and places it
// on the canvas, the drawing under the perspective with every GL state it
// changes restored, and the effect layer each of them derives from.
#pragma once

#include "effects/core/effect_key_fields.h"
#include "effects/core/effect_param.h"
#include "effects/core/form_effect.h"
#include "effects/core/projected_mesh.h"
#include "foundation/fill/light_params.h"
#include "foundation/geometry/matrix.h"
#include "foundation/gl/gl_camera.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/raster/argb_image.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <tuple>

// Single-value keys. Shrink: Degree 100 when entering and leaving, 0 while
// staying; Grow the reverse. Other kinds keep the value.
enum class EDegreePresets { Shrink, Grow };

struct CDegreeKeyTraits {
    int32_t id;
    EDegreePresets presets;
    float defaultDegree;
    // Keys closer than this are equal (0: exact).
    float tolerance;
    // The stream holds the id before Degree.
    bool storesId;
};

CKeyPresets<float> DegreePresets(EDegreePresets presets);

template <CDegreeKeyTraits T> class CDegreeParam : public CEffectKeyT<CDegreeParam<T>> {
public:
    float degree = T.defaultDegree; // percent

    int GetId() const override { return id; }
    // The id read back stores the record again byte for byte; it is never
    // copied.
    static auto Fields() {
        if constexpr (T.storesId)
            return std::tuple{KeyStoredId(&CDegreeParam::id), DegreeField()};
        else
            return std::tuple{DegreeField()};
    }

private:
    static auto DegreeField() {
        return KeyField(&CDegreeParam::degree)
            .Within(T.tolerance)
            .Presets(DegreePresets(T.presets));
    }

    int32_t id = T.id;
};

// The step of the Degree effects while the edit tool holds the mouse:
// ..., 99, 100, 0, 1, ...
inline float StepDegree(float degree) {
    return degree < 100 ? degree + 1 : 0;
}

// Rotation by angles in degrees about x, then y, then z (row vectors).
CMatrix4 RotationXYZ(const CVector3& degrees);

// A picture laid out in eye space: x right, y up, the flat picture spanning
// +-W/2 and +-H/2 at z = -D, its top row at y = H/2.
class C3DEffectMesh : public CProjectedMesh3D {
public:
    using CProjectedMesh3D::CProjectedMesh3D;

    int Build() override { return 1; }
    // Every vertex moved under the figure, keeping its depth; with sort the
    // faces turned away from the eye are moved first.
    void PlaceAll(bool sort);
    // Texture coordinates built in 0..1 over the picture mapped into the
    // figure's ranges.
    void MapTexCoords();

protected:
    CMeshVertex Vertex(float x, float y, float z, float u, float v) const;
};

// The mesh's common set-up: the rectangle's centre (integer halves), its
// size, the texture ranges and the object transform. A picture rasterised
// at pictureScale pixels per canvas unit, drawn under a transform scaled
// down by it, is laid out in eye space at its size in canvas units, so
// that depth and perspective are the same at any output size.
//
// Given the rectangle the picture has at scale 1 (canvasRect, canvas
// pixels), a picture rasterised at another scale is laid out over that
// rectangle instead, its texture range stretched to match: the picture's
// margins are a few of its own pixels wide, narrower in canvas units the
// larger it is rasterised, and the shape the effects give a mesh follows
// its size and centre. The stretched range reaches past the picture, which
// is drawn under C3DTextureEdges.
void SetUpMesh(CProjectedMesh3D& mesh, const RECT& rect, const float texRange[4],
               const CTransform2D& transform, float pictureScale = 1.0f,
               const RECT& canvasRect = RECT{0, 0, 0, 0});
// Whether SetUpMesh lays the picture of rect out over canvasRect.
bool LaysOutOverCanvasRect(const RECT& rect, float pictureScale, const RECT& canvasRect);

// While it lives, the bound texture shows nothing outside its rectangle
// when on is set; its wrapping is put back on leaving.
class C3DTextureEdges {
public:
    explicit C3DTextureEdges(bool on);
    ~C3DTextureEdges();
    C3DTextureEdges(const C3DTextureEdges&) = delete;
    C3DTextureEdges& operator=(const C3DTextureEdges&) = delete;

private:
    bool m_on = false;
    int m_wrapS = 0;
    int m_wrapT = 0;
    float m_border[4] = {0, 0, 0, 0};
};

// The drawing of a 3-D effect: while it lives the frame's perspective is
// set up; on leaving, the projection and model-view matrices, the viewport,
// lighting, culling, normalising and shading are as they were.
class C3DDrawScope {
public:
    explicit C3DDrawScope(const CGLCamera& camera);
    ~C3DDrawScope();
    C3DDrawScope(const C3DDrawScope&) = delete;
    C3DDrawScope& operator=(const C3DDrawScope&) = delete;
};

// Lighting for the lit effects: each light of a type other than 0 on as a
// directional light from (x w, y h, z) normalised, colour c from its
// intensities (ambient 0.1 c, diffuse diffuseShare c, specular c); the
// material white scaled by the opacity, because the frame holds
// premultiplied colour.
struct CLightingSetup {
    float diffuseShare = 1.0f;
    bool localViewer = false;
    bool cullBackFaces = false;
};
// Light 1 from the top, light 2 from the bottom (both on), light 3 off;
// each at depth 1000 with intensities 0.5.
std::array<CLightParams, 3> DefaultEffectLights();

void EnableLights(const std::array<CLightParams, 3>& lights, float w, float h, int alpha,
                  const CLightingSetup& setup);

// The layer of the 3-D form effects: category 2, the common drawing and the
// mesh set-up for the frame being drawn.
template <class TKey> class C3DFormEffect : public CFormEffectT<TKey> {
public:
    void Render(int alpha, const CFrameRequest& drawing) override {
        this->frame = drawing;
        this->EnableScissor(true, this->frame);
        {
            const C3DDrawScope scope(CameraForFrame(this->frame));
            BeginDraw(alpha);
            PrepareMesh();
            this->BindTexture();
            const C3DTextureEdges edges(UsesCanvasRect());
            if (this->mesh)
                this->mesh->Render(OpacityColour(alpha));
        }
        this->EnableScissor(false, this->frame);
        this->modified = 0;
    }
    TKey& Key() { return this->key; }
    const TKey& Key() const { return this->key; }

protected:
    explicit C3DFormEffect(int effectId) : CFormEffectT<TKey>(effectId) {}

    // Called under the perspective before the mesh is made: lights.
    virtual void BeginDraw(int alpha) { (void)alpha; }
    // By default a new mesh for every draw.
    virtual void PrepareMesh() { this->RebuildMesh(); }

    // A mesh of the class for the frame being drawn, set up as every effect
    // sets it up.
    template <class TMesh> std::unique_ptr<TMesh> NewMesh() const {
        auto m = std::make_unique<TMesh>(CameraForFrame(this->frame), this->frame.view.GetZoom());
        const float range[4] = {this->texU0, this->texU1, this->texV0, this->texV1};
        SetUpMesh(*m, this->rect, range, this->transform, this->pictureScale,
                  LaysOutOnCanvasRect() ? this->canvasRect : RECT{0, 0, 0, 0});
        return m;
    }
    // Whether the meshes are laid out over the picture's canvas-size
    // rectangle when it is rasterised at another scale (see SetUpMesh).
    virtual bool LaysOutOnCanvasRect() const { return true; }
    bool UsesCanvasRect() const {
        return LaysOutOnCanvasRect() &&
               LaysOutOverCanvasRect(this->rect, this->pictureScale, this->canvasRect);
    }
    // The size of the source raster (the rectangle's while there is none),
    // in canvas units; the canvas-size rectangle's when the meshes are laid
    // out over it.
    CFPoint SourceSize() const;
};

template <class TKey> CFPoint C3DFormEffect<TKey>::SourceSize() const {
    if (UsesCanvasRect()) {
        const RECT& c = this->canvasRect;
        return CFPoint(float(c.right - c.left), float(c.bottom - c.top));
    }
    const RECT& r = this->sourceImage ? this->sourceImage->rect : this->rect;
    const float s = this->pictureScale;
    return CFPoint(float(r.right - r.left) / s, float(r.bottom - r.top) / s);
}
