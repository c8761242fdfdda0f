/*
 * Turns a picture into flame sources, spawns and ages particles from them, and paints and draws
 * the sprites that show them. Init hands the pixels to the emitter kind's Build, which fills the
 * samples or clusters; each Update then runs Emit, which asks NextSource for a start point and
 * velocity per particle, and ages the whole list. Draw reads the simulation without changing it
 * and creates the textures when the GL context is new. The generator and the outline cursor travel
 * in the simulation, so a replay matches only while the number and order of random draws stay the
 * same. Init comes first, since Emit does nothing without sources.
 */
#include "effects/sfx/flame_emitter.h"

#include "effects/core/gl_display_lists.h"
#include "effects/sfx/particle_view.h"
#include "foundation/geometry/bezier_curve.h"
#include "foundation/geometry/curve_fit.h"
#include "foundation/geometry/int_conversions.h"
#include "foundation/geometry/matrix.h"
#include "foundation/gl/gl_texture.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

// The outline emitter's spacing of samples, in pixels, and the error of the
// curve fitted to a traced contour (a squared distance).
constexpr float kSampleSpacing = 1.0f;
constexpr float kOutlineFitError = 1.0f;

// Turns the edge from a to b into (-dy, dx): an edge running right, (1, 0), gives (0, 1), which is
// down. Coinciding points give a zero vector instead of a division by zero.
CFPoint UnitNormal(const CFPoint& a, const CFPoint& b) {
    CFPoint n(-(b.y - a.y), b.x - a.x);
    const float length = std::hypot(n.x, n.y);
    return length > 0 ? n / length : CFPoint(0, 0);
}

// A zero vector comes back unchanged; it arises where two opposite normals cancel.
CFPoint Normalised(CFPoint p) {
    const float length = std::hypot(p.x, p.y);
    return length > 0 ? p / length : p;
}

// The samples along one closed polyline, every spacing pixels of arc, with
// normals blended between the vertices'.
void SampleClosedPolyline(const std::vector<CFPoint>& poly,
                          std::vector<COutlineFlameEmitter::CSample>& out) {
    const size_t n = poly.size();
    if (n < 2)
        return;
    std::vector<CFPoint> edgeNormal(n), vertexNormal(n);
    for (size_t i = 0; i < n; ++i)
        edgeNormal[i] = UnitNormal(poly[i], poly[(i + 1) % n]);
    // Each vertex takes the mean direction of the edges before and after it. A zero-length edge
    // adds nothing, so a repeated vertex takes the normal of its one real neighbour edge.
    for (size_t i = 0; i < n; ++i)
        vertexNormal[i] = Normalised(edgeNormal[(i + n - 1) % n] + edgeNormal[i]);
    // The arc length since the last sample, handed from edge to edge so that the spacing runs on
    // across the vertices.
    float carried = 0;
    for (size_t i = 0; i < n; ++i) {
        const CFPoint& a = poly[i];
        const CFPoint& b = poly[(i + 1) % n];
        if (a == b)
            continue;
        const float length = FPointDistance(a, b);
        float total = length + carried;
        if (total <= kSampleSpacing) {
            carried = total;
            continue;
        }
        // With 0.4 carried into an edge 2.5 long, samples fall at 0.6 and 1.6 and 0.9 is carried
        // on. If exactly one spacing was carried, d is 0 and the sample sits on the edge's first
        // point.
        float d = kSampleSpacing - carried;
        do {
            const float t = d / length;
            const CFPoint normal =
                Normalised(vertexNormal[i] * (1 - t) + vertexNormal[(i + 1) % n] * t);
            out.push_back({a + (b - a) * t, normal});
            total -= kSampleSpacing;
            d += kSampleSpacing;
        } while (total > kSampleSpacing);
        carried = total;
    }
}

} // namespace

// Edge emitter's Build relies on these values to choose the cluster to split and the line to split
// it at, so they must be measured again whenever points changes. An empty cluster gets extent 0
// and sorts behind those that can still be divided.
void CFlameCluster::Measure() {
    if (points.empty()) {
        axis = 1;
        centreX = centreY = extent = 0;
        return;
    }
    int32_t left = points[0].x, right = left, top = points[0].y, bottom = top;
    for (const POINT& p : points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    centreX = (left + right) / 2;
    centreY = (top + bottom) / 2;
    const int32_t width = right - left, height = bottom - top;
    // A square box splits at its y.
    axis = width > height ? 0 : 1;
    extent = width > height ? width : height;
}

// Defined here because the header only forward-declares CGLTexture, and destroying the unique_ptr
// array needs the complete type.
CFlameEmitter::~CFlameEmitter() = default;

// Null pixels or an empty size leave the sources as they were, though origin and size are still
// stored.
void CFlameEmitter::Init(const uint32_t* pixels, int width, int height, const CFPoint& origin) {
    m_origin = origin;
    m_width = width;
    m_height = height;
    if (pixels && width > 0 && height > 0)
        Build(pixels, width, height);
}

// Adds this frame's particles at the end of the list, which keeps it oldest first. Expired
// particles that Update has yet to remove still count against maximum here.
void CFlameEmitter::Emit(CFlameSimulation& sim, const CTransform2D& transform) const {
    if (!HasSources())
        return;
    CRandomGenerator& random = sim.random;
    const int32_t count = int32_t(sim.particles.size());
    // A life below one frame makes as many as a life of one.
    const float frames = life >= 1 ? life : 1.0f;
    // The count is random, so that on average about half of maximum is alive. With maximum 1600
    // and life 80, a draw of 0.5 gives 0.5 * 1600 / 80 + 1 = 11. The added 1 makes even a small
    // draw spawn one.
    int32_t n = TruncToInt32(random.NextUnit() * float(maximum) / frames + 1);
    // Only the room left is filled, and none when maximum has dropped below the number alive. The
    // sum is taken in 64 bits so that it cannot overflow.
    if (int64_t(count) + n > maximum)
        n = std::max(maximum - count, 0);
    if (n == 0)
        return;
    CMatrix3 m;
    transform.BuildMatrix(m);
    // One draw serves the whole batch, so particles born in the same frame share this factor. At
    // speed 2.1 it lies between about 1.88 and 1.89.
    const float s = 0.9f * speed - 0.0018f * speed * speed * random.NextUnit();
    for (int32_t i = 0; i < n; ++i) {
        POINT p;
        CFlameParticle particle;
        // A source that yields nothing costs one particle of this batch; it is not tried again.
        if (!NextSource(sim, s, p, particle.velocity))
            continue;
        // The origin is added first because sources are in picture coordinates and the transform
        // expects the figure's place. The velocity does not go through the matrix, so turning the
        // figure does not turn the flames' direction.
        m.TransformPoint(CFPoint(float(p.x), float(p.y)) + m_origin, particle.position);
        particle.life = particle.totalLife = life;
        // The cap keeps a draw of 1 from giving 6, outside the first set.
        particle.sprite = std::min(TruncToInt32(6 * random.NextUnit()), 5);
        sim.particles.push_back(particle);
    }
}

// Spawning comes before ageing, so a new particle has its age, alpha and size set before it is
// first drawn. Alpha and size are computed afresh from the current settings, while a particle's
// life stays as it was at birth.
void CFlameEmitter::Update(CFlameSimulation& sim, const CTransform2D& transform) const {
    ++sim.steps;
    Emit(sim, transform);
    CRandomGenerator& random = sim.random;
    std::vector<CFlameParticle>& particles = sim.particles;
    bool removed = false;
    // From the newest to the oldest.
    for (size_t i = particles.size(); i-- > 0;) {
        CFlameParticle& p = particles[i];
        // A particle whose life has just reached 0 stays for one more drawing and is dropped here
        // on the next call. Written as a negation, the test also catches a NaN life.
        if (!(p.life > 0)) {
            p.sprite = -1; // marks the removed
            removed = true;
            continue;
        }
        // In its first frame life still equals totalLife, so the particle is shown at its source
        // before it moves.
        if (p.life != p.totalLife)
            p.position += p.velocity;
        p.life -= 1;
        // The cap matters for lives below one frame: 0.5 falls to -0.5, which would give an age of
        // 2.
        p.age = std::min((p.totalLife - p.life) / p.totalLife, 1.0f);
        // A bell over the life: 0.8 at either end and 1 at age 0.5, scaling both opacity and size.
        const float f = 1.0f / ((p.age - 0.5f) * (p.age - 0.5f) + 1.0f);
        p.alpha = alpha * f;
        p.size = f * size;
        if (p.age < 1.0f / 3 && p.sprite < 6)
            p.sprite = 6 + TruncToInt32(6 * random.NextUnit());
        else if (p.age > 2.0f / 3 && p.sprite < 12)
            p.sprite = 12 + TruncToInt32(6 * random.NextUnit());
        // Guards the sprite and texture index: 12 plus a full 6 would be 18, one past the last.
        p.sprite = std::min(p.sprite, kSpriteCount - 1);
    }
    // Removal waits until the loop is over, so the indices stay valid, and it keeps the order of
    // the survivors.
    if (removed)
        std::erase_if(particles, [](const CFlameParticle& p) { return p.sprite < 0; });
}

std::vector<uint32_t> CFlameEmitter::SpritePixels(int index) {
    // Three stages of six: dim red, bright yellow-orange, orange fading to
    // dark red; each sprite a tongue of flame, tip up, turned and stretched
    // a little differently.
    static const float kStage[3][2][3] = {
        {{0.55f, 0.08f, 0.02f}, {0.85f, 0.20f, 0.05f}},
        {{1.00f, 0.95f, 0.55f}, {1.00f, 0.60f, 0.10f}},
        {{1.00f, 0.50f, 0.08f}, {0.45f, 0.06f, 0.02f}},
    };
    const int stage = std::clamp(index / 6, 0, 2);
    const float variant = float(index % 6);
    const float lean = (variant - 2.5f) * 0.06f;
    const float stretch = 1.0f + 0.08f * variant;
    const int side = kSpriteSide;
    std::vector<uint32_t> pixels(size_t(side) * size_t(side));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const float v = (float(y) + 0.5f) / float(side) * 2 - 1; // -1 top, 1 bottom
            // The lean shifts the tip most and the base not at all: the first variant has lean
            // -0.15, which moves the top by 0.3 of the half width.
            const float u = (float(x) + 0.5f) / float(side) * 2 - 1 - lean * (1 - v);
            // Narrow at the tip, round at the base.
            const float width = 0.55f * std::sqrt(std::max(0.0f, (v + 1) * 0.5f)) + 0.05f;
            const float dx = u / width;
            const float dy = v * stretch;
            // r is 0 at the middle of the tongue and grows outwards, so core falls from 1 to 0.
            // The colour runs from hot to cool along it.
            const float r = std::sqrt(dx * dx * 0.5f + dy * dy * 0.5f);
            const float core = std::clamp(1 - r, 0.0f, 1.0f);
            const float(&hot)[3] = kStage[stage][0];
            const float(&cool)[3] = kStage[stage][1];
            uint32_t rgb = 0;
            for (int c = 0; c < 3; ++c) {
                // The square root of core fades the rim to black, which ShadeSprite then turns
                // into zero alpha.
                const float value = (hot[c] * core + cool[c] * (1 - core)) * std::sqrt(core);
                rgb = (rgb << 8) | uint32_t(std::clamp(value, 0.0f, 1.0f) * 255.0f);
            }
            pixels[size_t(y * side + x)] = 0xFF000000u | rgb;
        }
    }
    return pixels;
}

// Derives alpha from the brightest channel and the distance from the centre, so black pixels
// become fully transparent. The colour itself is not scaled by that alpha.
void CFlameEmitter::ShadeSprite(std::vector<uint32_t>& pixels, int side, bool smoke) {
    const float half = float(side) / 2;
    const float m = std::sqrt(2.0f * float(side) * float(side)) / 2;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            uint32_t& px = pixels[size_t(y * side + x)];
            // For a square sprite this comes to distance / side: 0 at the centre, 0.5 at the
            // middle of a border, about 0.71 in a corner.
            const float u = 0.70710678f * std::hypot(float(x) - half, float(y) - half) / m;
            const float b = u <= 1 ? 1 - u : 0.0f;
            const uint32_t red = (px >> 16) & 0xFF, green = (px >> 8) & 0xFF, blue = px & 0xFF;
            const float v = float(std::max({red, green, blue}));
            const float falloff = smoke ? b * b * b * b : b * b * b;
            // At the middle of a border b is 0.5, so a brightness of 200 gives alpha 25 for flame
            // (cube) and 12 for smoke (fourth power).
            const uint32_t a = uint32_t(TruncToInt32(falloff * v));
            uint32_t rgb = px & 0xFFFFFF;
            if (smoke) {
                // Smoke takes the channel mean brightened by half: 200, 100 and 60 average 120 and
                // give grey 180. The cap keeps bright pixels within a byte.
                const uint32_t grey = std::min<uint32_t>(
                    uint32_t(TruncToInt32(1.5f * float((blue + green + red) / 3))), 255);
                rgb = (grey << 16) | (grey << 8) | grey;
            }
            px = (a << 24) | rgb;
        }
    }
}

// Textures belong to a GL context, so they are kept until the context key changes. The vapour flag
// is read only at that moment; changing it later does not alter sprites already made.
void CFlameEmitter::LoadTextures() {
    const uint64_t context = CurrentGLContextKey();
    if (context == 0 || context == m_textureContext)
        return;
    m_textureContext = context;
    for (int i = 0; i < kSpriteCount; ++i) {
        std::vector<uint32_t> pixels = SpritePixels(i);
        ShadeSprite(pixels, kSpriteSide, vapour != 0);
        auto texture = std::make_unique<CGLTexture>();
        texture->SetPremultiplied(true);
        texture->SetMipmaps(1);
        texture->SetImage(pixels.data(), 0, 0, kSpriteSide, kSpriteSide, 1);
        m_textures[size_t(i)] = std::move(texture);
    }
}

// Needs a current GL context. Sets the blend function and leaves it set on return.
void CFlameEmitter::Draw(const CFlameSimulation& sim, bool mix, int alphaByte) {
    if (sim.particles.empty())
        return;
    LoadTextures();
    // The frame holds premultiplied colour: the mix flag is the over
    // operator, clear the additive glow.
    glBlendFunc(GL_ONE, mix ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE);
    // By sprite, each texture bound once; newest first within a sprite.
    std::array<std::vector<const CFlameParticle*>, kSpriteCount> bySprite;
    // The lists hold pointers into sim.particles, which stay valid because the simulation is const
    // here.
    for (size_t i = sim.particles.size(); i-- > 0;) {
        const CFlameParticle& p = sim.particles[i];
        bySprite[size_t(std::clamp(p.sprite, 0, kSpriteCount - 1))].push_back(&p);
    }
    const float opacity = float(alphaByte) / 255.0f;
    std::vector<float> positions, coords, colours;
    for (int s = 0; s < kSpriteCount; ++s) {
        if (bySprite[size_t(s)].empty() || !m_textures[size_t(s)])
            continue;
        const CGLTexture& texture = *m_textures[size_t(s)];
        BindSpriteTexture(unsigned(std::max(texture.GetTextureName(), 0)));
        CFPoint u, v;
        texture.GetTexCoordRange(u, v);
        // One draw of arrays per sprite: vertices sent one by one are
        // batched by the driver, which may split a batch where its buffer
        // fills, at a place that depends on what was drawn before; the
        // software rasteriser then rounds some pixels of the split quads
        // differently, and a frame would not come out the same alone and
        // inside a run.
        positions.clear();
        coords.clear();
        colours.clear();
        for (const CFlameParticle* p : bySprite[size_t(s)]) {
            const float a = std::clamp(opacity * p->alpha, 0.0f, 1.0f);
            const float h = p->size;
            const float x0 = p->position.x - h, x1 = p->position.x + h;
            const float y0 = p->position.y - h, y1 = p->position.y + h;
            positions.insert(positions.end(), {x0, y0, x1, y0, x1, y1, x0, y1});
            coords.insert(coords.end(), {u.x, v.x, u.y, v.x, u.y, v.y, u.x, v.y});
            // Four vertices of four components each. With premultiplied colour a fade has to scale
            // red, green, blue and alpha alike, so all 16 values are the same.
            for (int k = 0; k < 16; ++k)
                colours.push_back(a);
        }
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        // The pointers refer to client memory that GL reads during glDrawArrays, so the vectors
        // must not change between here and the draw.
        glVertexPointer(2, GL_FLOAT, 0, positions.data());
        glTexCoordPointer(2, GL_FLOAT, 0, coords.data());
        glColorPointer(4, GL_FLOAT, 0, colours.data());
        glDrawArrays(GL_QUADS, 0, GLsizei(positions.size() / 2));
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    FinishSpriteDrawing();
}

// Slow, long-lived flames: speed 0.4 gives about 0.36 units a frame, and over the 79 moves of an
// 80-frame life a particle drifts some 28 units from the outline.
COutlineFlameEmitter::COutlineFlameEmitter() {
    maximum = 1600;
    speed = 0.4f;
    wind = CFPoint(15, 0);
    life = 80;
    size = 30;
    alpha = 0.12f;
    vapour = 1;
}

// Masks the picture, traces the mask, smooths each contour with a fitted curve and lays evenly
// spaced samples along it.
void COutlineFlameEmitter::Build(const uint32_t* pixels, int width, int height) {
    const size_t count = size_t(width) * size_t(height);
    std::vector<uint8_t> mask(count, 0);
    bool any = false;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t px = pixels[i];
        for (int shift = 0; shift < 32; shift += 8) {
            // One byte above the threshold is enough, alpha included, so an opaque black pixel
            // belongs to the figure.
            if (int((px >> shift) & 0xFF) > threshold) {
                mask[i] = 255;
                any = true;
                break;
            }
        }
    }
    // With nothing above the threshold the whole rectangle counts as figure, and the flames start
    // along its border.
    if (!any)
        std::fill(mask.begin(), mask.end(), uint8_t(255));
    std::vector<std::vector<POINT>> contours = TraceFlameMaskContours(mask, width, height);
    // By the left edge of their boxes, ties by the top edge; equal boxes keep
    // the tracing order.
    auto box = [](const std::vector<POINT>& c) {
        int32_t left = c[0].x, top = c[0].y;
        for (const POINT& p : c) {
            left = std::min(left, p.x);
            top = std::min(top, p.y);
        }
        return std::pair(left, top);
    };
    // The cursor walks the samples in this order, so the sort decides which contour burns first.
    std::stable_sort(contours.begin(), contours.end(),
                     [&](const auto& a, const auto& b) { return box(a) < box(b); });
    samples.clear();
    std::vector<CFPoint> points, poly;
    for (const std::vector<POINT>& contour : contours) {
        points.clear();
        for (const POINT& p : contour)
            points.emplace_back(float(p.x), float(p.y));
        points.push_back(points.front()); // the fit follows the closed loop
        CBezierNodeArray nodes;
        FitBezierCurve(points, nodes, 0, kOutlineFitError);
        poly.clear();
        for (size_t i = 0; i + 1 < nodes.size(); ++i) {
            const CFPoint segment[4] = {nodes[i].anchor, nodes[i].outHandle, nodes[i + 1].inHandle,
                                        nodes[i + 1].anchor};
            // Each segment's start is added here. Should flattening produce a point twice, the
            // sampler skips the zero-length edge.
            poly.push_back(segment[0]);
            FlattenBezierSegment(segment, poly);
        }
        SampleClosedPolyline(poly, samples);
    }
}

bool COutlineFlameEmitter::NextSource(CFlameSimulation& sim, float s, POINT& point,
                                      CFPoint& velocity) const {
    if (samples.empty())
        return false;
    // The cursor lives in the simulation and may come from a longer sample list, so it is brought
    // into range before use.
    const int32_t at = std::clamp<int32_t>(sim.cursor, 0, int32_t(samples.size()) - 1);
    const CSample& sample = samples[size_t(at)];
    point = POINT{TruncToInt32(sample.position.x), TruncToInt32(sample.position.y)};
    velocity = sample.normal * s;
    // Moves on by at least one sample. Past the end it restarts at 0 and drops the remainder: 10
    // samples with step 4 give 0, 4, 8, 0.
    sim.cursor = at + std::max(step, 1);
    if (sim.cursor >= int32_t(samples.size()))
        sim.cursor = 0;
    return true;
}

CEdgeFlameEmitter::CEdgeFlameEmitter() {
    maximum = 1024;
    vapour = 0;
}

// Collects the edge pixels, adds border pixels if there are too few, then halves the largest
// cluster again and again.
void CEdgeFlameEmitter::Build(const uint32_t* pixels, int width, int height) {
    edgePoints.clear();
    auto byteAt = [&](int x, int y, int shift) {
        return int((pixels[size_t(y) * size_t(width) + size_t(x)] >> shift) & 0xFF);
    };
    // The outermost pixels are left out because they lack one of the four neighbours.
    for (int y = 1; y + 1 < height; ++y) {
        for (int x = 1; x + 1 < width; ++x) {
            for (int shift = 0; shift < 32; shift += 8) {
                const int c = byteAt(x, y, shift);
                const int sum =
                    std::abs(c - byteAt(x - 1, y, shift)) + std::abs(c - byteAt(x + 1, y, shift)) +
                    std::abs(c - byteAt(x, y - 1, shift)) + std::abs(c - byteAt(x, y + 1, shift));
                // The sum is tested for each byte by itself, and the break records a pixel once
                // however many bytes pass.
                if (sum > kEdgeContrast) {
                    edgePoints.push_back(POINT{x, y});
                    break;
                }
            }
        }
    }
    // A picture with few edges burns along its border, walked clockwise
    // from the top-left corner.
    const size_t perimeter = 2 * (size_t(width) + size_t(height));
    // Border points join the edges already found until the list holds perimeter entries. A 10 x 6
    // picture has 28 border pixels but a perimeter of 32, so with no edges the walk passes its
    // first four points twice.
    if (edgePoints.size() < size_t(splitCount) && edgePoints.size() < perimeter) {
        static constexpr POINT kTurns[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        POINT at{0, 0};
        int direction = 0;
        while (edgePoints.size() < perimeter) {
            // Turns until the next step stays inside. In a 1 x 1 picture no direction fits, so the
            // same pixel is added again and the loop still ends.
            for (int turn = 0; turn < 4; ++turn) {
                const POINT next{at.x + kTurns[direction].x, at.y + kTurns[direction].y};
                if (next.x >= 0 && next.x < width && next.y >= 0 && next.y < height) {
                    at = next;
                    break;
                }
                direction = (direction + 1) % 4;
            }
            edgePoints.push_back(at);
        }
    }
    std::vector<CFlameCluster> list(1);
    list[0].points = edgePoints;
    list[0].Measure();
    // Each pass replaces the front cluster by its two halves, so the list ends with splitCount + 1
    // entries, 81 by default.
    for (int32_t i = 0; i < splitCount; ++i) {
        CFlameCluster first, second;
        const CFlameCluster& whole = list[0];
        for (const POINT& p : whole.points) {
            // Points on the centre line go to the second half. For x from 0 to 100 the centre is
            // 50: the first half spans 0 to 49, the second 50 to 100. A cluster of one point
            // leaves the first half empty.
            const bool low = whole.axis == 0 ? p.x < whole.centreX : p.y < whole.centreY;
            (low ? first : second).points.push_back(p);
        }
        first.Measure();
        second.Measure();
        list[0] = std::move(first);
        list.push_back(std::move(second));
        // Largest first; equal extents keep their order, so that the build
        // is the same on every run.
        std::stable_sort(
            list.begin(), list.end(),
            [](const CFlameCluster& a, const CFlameCluster& b) { return a.extent > b.extent; });
    }
    clusters.clear();
    for (CFlameCluster& c : list)
        clusters.push_back(std::move(c.points));
    clusterCount = int32_t(clusters.size());
}

// Chooses a cluster first and a point in it second, so a region dense with edges does not draw
// most of the flames. Relies on Emit having checked HasSources, as the index needs clusterCount of
// at least 1.
bool CEdgeFlameEmitter::NextSource(CFlameSimulation& sim, float s, POINT& point,
                                   CFPoint& velocity) const {
    CRandomGenerator& random = sim.random;
    const int32_t k =
        std::min(TruncToInt32(random.NextUnit() * float(clusterCount)), clusterCount - 1);
    const std::vector<POINT>& cluster = clusters[size_t(k)];
    // Splitting can leave empty clusters; drawing one means no particle this time.
    if (cluster.empty())
        return false;
    const int32_t count = int32_t(cluster.size());
    const int32_t j = std::min(TruncToInt32(random.NextUnit() * float(count)), count - 1);
    point = cluster[size_t(j)];
    const float wx = random.NextUnit() * 0.1f * wind.x;
    // The -1 makes the flame rise, as y points down. With wind (15, 0) the vector is 0 to 1.5
    // across and -1 up, before s scales it.
    const float wy = random.NextUnit() * 0.1f * wind.y - 1;
    velocity = CFPoint(wx, wy) * s;
    return true;
}

// Gathers the directed boundary edges of the set pixels, then chains them end to end into loops.
// Outside the picture counts as unset, so an area touching the border is closed there. Corners on
// straight runs are kept, and the start is not repeated at the end: a lone pixel gives four
// points.
std::vector<std::vector<POINT>> TraceFlameMaskContours(const std::vector<uint8_t>& mask, int width,
                                                       int height) {
    auto inside = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height &&
               mask[size_t(y) * size_t(width) + size_t(x)] != 0;
    };
    // Directed boundary edges between pixel corners, the area on the left
    // (y down), so that an edge's normal (-dy, dx) points out of the area:
    // from each corner, the edges leaving it in the order found.
    std::map<std::pair<int, int>, std::vector<POINT>> leaving;
    std::vector<std::pair<POINT, POINT>> order;
    auto add = [&](POINT a, POINT b) {
        leaving[{a.x, a.y}].push_back(b);
        order.emplace_back(a, b);
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!inside(x, y))
                continue;
            if (!inside(x, y - 1))
                add({x + 1, y}, {x, y});
            if (!inside(x + 1, y))
                add({x + 1, y + 1}, {x + 1, y});
            if (!inside(x, y + 1))
                add({x, y + 1}, {x + 1, y + 1});
            if (!inside(x - 1, y))
                add({x, y}, {x, y + 1});
        }
    }
    std::vector<std::vector<POINT>> contours;
    for (const auto& [from, to] : order) {
        auto& out = leaving[{from.x, from.y}];
        const auto unused = std::find(out.begin(), out.end(), to);
        // An earlier loop has already used this edge, and each edge belongs to one loop.
        if (unused == out.end())
            continue;
        std::vector<POINT> contour{from};
        out.erase(unused);
        POINT at = to;
        // Every corner has as many edges entering as leaving, so the walk comes back to its start.
        while (!(at == from)) {
            contour.push_back(at);
            auto& next = leaving[{at.x, at.y}];
            if (next.empty())
                break;
            // Where two pixels touch only at a corner, two edges leave it. Taking the first found
            // keeps the result the same on every run.
            const POINT step = next.front();
            next.erase(next.begin());
            at = step;
        }
        contours.push_back(std::move(contour));
    }
    return contours;
}
