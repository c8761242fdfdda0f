/*
 * Cuts the figure's rectangle into textured quads that show the picture part way through leaving
 * it. The effect turns its percent key into a fraction and hands it to a mesh together with the
 * direction and strip count. The mesh lays its quads out around the origin, shifts them to the
 * frame's centre and passes the vertices and indices on. The shown part keeps its scale, because a
 * span and its texture range shrink together. Frame, direction, progress and strip count have to
 * be set before the mesh is built.
 */
#include "effects/fly_effect.h"

#include "foundation/io/archive.h"

#include <algorithm>

namespace {

// One quad: the x range maps linearly onto the s range, y onto t.
struct CFlyQuad {
    float x0, x1, s0, s1;
    float y0, y1, t0, t1;
};

// A span of the rectangle and the part of the picture it shows, along one
// axis of size `size`, for progress p. The picture has moved towards the
// high end (Forward), the low end (Back), or stays whole (Whole).
enum class ESpan { Whole, Forward, Back };

void SetSpan(ESpan kind, float size, float p, float& a0, float& a1, float& b0, float& b1) {
    switch (kind) {
    case ESpan::Whole:
        a0 = -size / 2, a1 = size / 2, b0 = 0, b1 = 1;
        return;
    case ESpan::Forward:
        // With size 200 and p 0.25 the span is -50 to 100 and shows 0 to 0.75 of the picture: 150
        // units for three quarters of 200, so nothing is stretched. At p 1 the span has no width
        // left.
        a0 = (p - 0.5f) * size, a1 = size / 2, b0 = 0, b1 = 1 - p;
        return;
    case ESpan::Back:
        a0 = -size / 2, a1 = (0.5f - p) * size, b0 = p, b1 = 1;
        return;
    }
}

CFlyQuad SlideQuad(ESpan x, ESpan y, float w, float h, float p) {
    CFlyQuad q{};
    SetSpan(x, w, p, q.x0, q.x1, q.s0, q.s1);
    SetSpan(y, h, p, q.y0, q.y1, q.t0, q.t1);
    return q;
}

// The halves of the centre openings along one axis: the low half keeps the
// inner part [p/2, 1/2] of the picture's low half, the high half
// [1/2, 1 - p/2].
void SetHalf(bool high, float size, float p, float& a0, float& a1, float& b0, float& b1) {
    // With size 200 and p 0.5 the high half covers 50 to 100 and shows 0.5 to 0.75; the low half
    // mirrors it, which leaves a gap of 100 in the middle.
    if (high)
        a0 = p * size / 2, a1 = size / 2, b0 = 0.5f, b1 = 1 - p / 2;
    else
        a0 = -size / 2, a1 = -p * size / 2, b0 = p / 2, b1 = 0.5f;
}

std::vector<CFlyQuad> FlyQuads(int32_t direction, int32_t strips, float w, float h, float p) {
    using enum ESpan;
    switch (direction) {
    case kFlyLeftToRight:
        return {SlideQuad(Forward, Whole, w, h, p)};
    case kFlyRightToLeft:
        return {SlideQuad(Back, Whole, w, h, p)};
    case kFlyTopToBottom:
        return {SlideQuad(Whole, Forward, w, h, p)};
    case kFlyBottomToTop:
        return {SlideQuad(Whole, Back, w, h, p)};
    case kFlyRightTopToLeftBottom:
        return {SlideQuad(Back, Forward, w, h, p)};
    case kFlyLeftBottomToRightTop:
        return {SlideQuad(Forward, Back, w, h, p)};
    case kFlyLeftTopToRightBottom:
        return {SlideQuad(Forward, Forward, w, h, p)};
    case kFlyRightBottomToLeftTop:
        return {SlideQuad(Back, Back, w, h, p)};
    case kFlyCentreToLeftAndRight:
    case kFlyCentreToTopAndBottom:
    case kFlyCentreToAround: {
        // Opening to all sides splits both axes and gives four quads; the other two directions
        // split one axis and give two.
        const bool splitX = direction != kFlyCentreToTopAndBottom;
        const bool splitY = direction != kFlyCentreToLeftAndRight;
        std::vector<CFlyQuad> quads;
        for (int yHalf = 0; yHalf < (splitY ? 2 : 1); ++yHalf)
            for (int xHalf = 0; xHalf < (splitX ? 2 : 1); ++xHalf) {
                // Starting from the whole rectangle gives an axis that is not split its full span.
                CFlyQuad q = SlideQuad(Whole, Whole, w, h, p);
                if (splitX)
                    SetHalf(xHalf == 1, w, p, q.x0, q.x1, q.s0, q.s1);
                if (splitY)
                    SetHalf(yHalf == 1, h, p, q.y0, q.y1, q.t0, q.t1);
                quads.push_back(q);
            }
        return quads;
    }
    case kFlyLeftRightCurtain:
    case kFlyTopBottomCurtain: {
        // Strips across the moving axis; even strips move forward, odd back.
        const bool rows = direction == kFlyLeftRightCurtain;
        const float size = rows ? h : w;
        const float n = float(strips);
        std::vector<CFlyQuad> quads;
        quads.reserve(size_t(strips));
        for (int i = 0; i < strips; ++i) {
            const ESpan move = i % 2 == 0 ? Forward : Back;
            CFlyQuad q = rows ? SlideQuad(move, Whole, w, h, p) : SlideQuad(Whole, move, w, h, p);
            // The strip's own slice replaces the whole span SlideQuad gave this axis: with size
            // 200 and 4 strips, strip 1 covers -50 to 0 and shows 0.25 to 0.5.
            const float a0 = size / n * float(i) - size / 2;
            const float a1 = a0 + size / n;
            const float b0 = float(i) / n, b1 = float(i + 1) / n;
            if (rows)
                q.y0 = a0, q.y1 = a1, q.t0 = b0, q.t1 = b1;
            else
                q.x0 = a0, q.x1 = a1, q.s0 = b0, q.s1 = b1;
            quads.push_back(q);
        }
        return quads;
    }
    default:
        return {};
    }
}

} // namespace

int CFlyMesh::Build() {
    const std::vector<CFlyQuad> quads =
        FlyQuads(direction, stripCount, frame.width, frame.height, progress);
    std::vector<CFormMeshVertex> vertices;
    std::vector<uint16_t> indices;
    vertices.reserve(quads.size() * 4);
    indices.reserve(quads.size() * 6);
    const CFPoint c = frame.center;
    for (const CFlyQuad& q : quads) {
        const int first = int(vertices.size());
        // The corners run round the quad's edge; in another order the two triangles would no
        // longer cover it exactly.
        vertices.push_back(frame.Vertex(q.x0 + c.x, q.y0 + c.y, q.s0, q.t0));
        vertices.push_back(frame.Vertex(q.x0 + c.x, q.y1 + c.y, q.s0, q.t1));
        vertices.push_back(frame.Vertex(q.x1 + c.x, q.y1 + c.y, q.s1, q.t1));
        vertices.push_back(frame.Vertex(q.x1 + c.x, q.y0 + c.y, q.s1, q.t0));
        AddQuadTriangles(indices, first, first + 1, first + 2, first + 3);
    }
    return Finish(std::move(vertices), std::move(indices));
}

void CFlyEffect::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << direction;
    else
        ar >> direction;
    key.Serialize(ar);
}

std::unique_ptr<CFormMesh> CFlyEffect::CreateRenderer() {
    auto m = std::make_unique<CFlyMesh>();
    m->frame = MeshFrame();
    m->direction = direction;
    m->progress = key.value * 0.01f;
    // Only the mesh gets the limited count; the effect's own stripCount stays as set. At 512
    // strips there are 2048 vertices, well within 16-bit indices.
    m->stripCount = std::clamp(stripCount, kMinStrips, kMaxStrips);
    m->Build();
    return m;
}
