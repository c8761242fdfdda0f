// The flames of the Fire effect: an emitter that derives emission sources
// once from the figure's picture, spawns flame particles every frame, ages
// and moves them, switches each through three sets of flame sprites during
// its life (dim red, bright yellow-orange, orange fading to dark red), and
// draws the live ones as textured, blended quads grouped by sprite.
//
// Two kinds: CEdgeFlameEmitter (the default) starts particles at colour
// edges of the picture, grouped into clusters, rising with a random wind;
// COutlineFlameEmitter starts them on the traced outline of the picture and
// moves them along its normals.
//
// The moving state (particles, the outline cursor, the generator) is a
// CFlameSimulation that the Fire effect keeps and replays; the emitter
// holds the settings, the sources and the sprites.
#pragma once

#include "foundation/geometry/geometry.h"
#include "foundation/geometry/transform.h"
#include "foundation/io/random_generator.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CGLTexture;

// More flames than this never live at once: Number comes from keys that
// files set.
constexpr int32_t kMaxFlameParticles = 65536;

struct CFlameParticle {
    CFPoint position{0, 0}; // scene coordinates
    CFPoint velocity{0, 0}; // per frame
    float alpha = 1;
    float angle = 0;
    float size = 0; // half the quad's side
    float life = 0; // frames left
    float totalLife = 0;
    float age = 0; // 0 .. 1
    int32_t sprite = 0;
};

struct CFlameSimulation {
    // Oldest first: the newest particle is the last.
    std::vector<CFlameParticle> particles;
    int32_t cursor = 0; // the outline emitter's next sample
    CRandomGenerator random;
    int steps = 0;
};

// A cluster of edge points while the edge emitter builds.
struct CFlameCluster {
    int32_t axis = 0; // 0 splits at the centre's x, 1 at its y
    int32_t centreX = 0;
    int32_t centreY = 0;
    int32_t extent = 0; // the longer side of the bounding box
    std::vector<POINT> points;

    // Bounding box, centre, axis and extent from the points.
    void Measure();
};

class CFlameEmitter {
public:
    static constexpr int kSpriteCount = 18;
    static constexpr int kSpriteSide = 64;

    virtual ~CFlameEmitter();

    // Stores origin and size, builds the sources from the pixels (w x h
    // 0xAARRGGBB rows, the figure's source image; origin its rectangle's
    // top-left corner).
    void Init(const uint32_t* pixels, int width, int height, const CFPoint& origin);
    // Spawns, then ages every particle.
    void Update(CFlameSimulation& sim, const CTransform2D& transform) const;
    // Draws the particles (with ordinary alpha blending when mix is set,
    // additive otherwise) at alpha 0 .. 255 under the model-view matrix the
    // caller loaded.
    void Draw(const CFlameSimulation& sim, bool mix, int alpha);
    // Makes the sprites in the current GL context, again after it changed.
    void LoadTextures();
    virtual bool HasSources() const = 0;

    // The 18 sprites before the alpha pass: 24-bit colour as 0xFFRRGGBB.
    static std::vector<uint32_t> SpritePixels(int index);
    // The alpha pass of LoadTextures over one sprite.
    static void ShadeSprite(std::vector<uint32_t>& pixels, int side, bool vapour);

    int32_t maximum = 256;
    float speed = 2.1f;
    CFPoint wind{15, 0};
    float life = 20;
    float size = 28;
    float alpha = 0.12f;
    int32_t vapour = 0;

protected:
    virtual void Build(const uint32_t* pixels, int width, int height) = 0;
    // Where the next particle starts (image coordinates) and moves: false
    // when the source yields none.
    virtual bool NextSource(CFlameSimulation& sim, float s, POINT& point,
                            CFPoint& velocity) const = 0;
    void Emit(CFlameSimulation& sim, const CTransform2D& transform) const;

    int m_width = 0;
    int m_height = 0;
    CFPoint m_origin{0, 0};
    std::array<std::unique_ptr<CGLTexture>, kSpriteCount> m_textures;
    uint64_t m_textureContext = 0;
};

class COutlineFlameEmitter : public CFlameEmitter {
public:
    struct CSample {
        CFPoint position;
        CFPoint normal;
    };

    COutlineFlameEmitter();
    bool HasSources() const override { return !samples.empty(); }

    int32_t step = 1;
    int32_t threshold = 8;
    std::vector<CSample> samples;

protected:
    void Build(const uint32_t* pixels, int width, int height) override;
    bool NextSource(CFlameSimulation& sim, float s, POINT& point, CFPoint& velocity) const override;
};

class CEdgeFlameEmitter : public CFlameEmitter {
public:
    static constexpr int32_t kSplitCount = 80;
    // The sum of byte differences to the four neighbours above which a
    // pixel is an edge.
    static constexpr int kEdgeContrast = 80;

    CEdgeFlameEmitter();
    bool HasSources() const override { return clusterCount > 0; }

    int32_t clusterCount = 0;
    std::vector<std::vector<POINT>> clusters;
    int32_t splitCount = kSplitCount;
    std::vector<POINT> edgePoints;

protected:
    void Build(const uint32_t* pixels, int width, int height) override;
    bool NextSource(CFlameSimulation& sim, float s, POINT& point, CFPoint& velocity) const override;
};

// The closed boundaries of the 255 areas of a w x h mask as lists of pixel
// corners, each area's outer and inner edges; every boundary runs with the
// area on its left (y down), so that (-dy, dx) of an edge points out.
std::vector<std::vector<POINT>> TraceFlameMaskContours(const std::vector<uint8_t>& mask, int width,
                                                       int height);
