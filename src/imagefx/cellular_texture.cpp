#include "imagefx/cellular_texture.h"

#include "foundation/io/random_generator.h"
#include "imagefx/gradient_noise.h"

#include <cmath>

namespace {

constexpr int kCountTableSize = 8192;

struct CNearPoint {
    float x = 0, y = 0; // feature point in noise space
    float dx = 0, dy = 0;
    float d = 1e9f;
};

// The three nearest points found so far, nearest first.
struct CNearest {
    CNearPoint p[3];

    void Insert(const CNearPoint& q) {
        if (q.d < p[0].d) {
            p[2] = p[1];
            p[1] = p[0];
            p[0] = q;
        } else if (q.d < p[1].d) {
            p[2] = p[1];
            p[1] = q;
        } else if (q.d < p[2].d) {
            p[2] = q;
        }
    }
};

// The jitter of a layout point: m moves by the noise at (m, o), then o by
// the noise at the new m and the old o.
void Jitter(const CNoiseTables& t, float h, int cx, int cy, float& m, float& o) {
    m = m + h * GradientNoise(t, 271.0f * (float(cx) + m), 271.0f * (float(cy) + o));
    o = o +
        h * GradientNoise(t, 271.0f * (float(cx) + m) + 89.0f, 271.0f * (float(cy) + o) + 137.0f);
}

} // namespace

const uint8_t* CellularCountTable() {
    static const auto table = [] {
        struct CTable {
            uint8_t count[kCountTableSize];
        } t{};
        const float e = std::exp(-2.5f);
        float factorial = 1.0f, power = 1.0f, cumulative = 0.0f;
        int end = 0;
        for (int k = 0; k <= 9; ++k) {
            if (k > 0) {
                factorial *= float(k);
                power *= 2.5f;
            }
            cumulative += e * power / factorial;
            const int next =
                std::min(int(cumulative * float(kCountTableSize)), kCountTableSize - 1);
            for (; end < next; ++end)
                t.count[end] = uint8_t(k);
        }
        // The tail the ranges never reach (8191 at least) counts as the
        // largest count.
        for (; end < kCountTableSize; ++end)
            t.count[end] = 9;
        return t;
    }();
    return table.count;
}

void CCellularTexture::Serialize(CArchive& ar) {
    CTextureFields::Serialize(ar);
    if (ar.IsStoring())
        ar << shape;
    else
        ar >> shape;
}

void CCellularTexture::CopyFrom(const CTextureEffect& other) {
    CTextureFields::CopyFrom(other);
    if (const auto* same = dynamic_cast<const CCellularTexture*>(&other))
        shape = same->shape;
}

bool CCellularTexture::IsEqual(const CTextureEffect& other) const {
    const auto* o = dynamic_cast<const CCellularTexture*>(&other);
    return o && o->scale == scale && o->stretch == stretch && o->direction == direction &&
           o->turbulence == turbulence && o->random == random && o->strength == strength &&
           o->shape == shape;
}

float CCellularTexture::Cell(float x, float y) const {
    // Cell indices must stay integers: farther points have no fraction left
    // and count as nothing.
    constexpr float kLimit = 16777216.0f;
    if (!(std::fabs(x) < kLimit && std::fabs(y) < kLimit))
        return 0.0f;
    const CNoiseTables& tables = GetNoiseTables();
    const uint8_t* counts = CellularCountTable();
    const float h = 0.01f * random;
    CNearest nearest;

    // Adds the cell's points for a sample at (fx, fy) inside it; the search
    // radius (the third distance) comes back.
    const auto visit = [&](int cx, int cy, float fx, float fy) {
        // The cell's seed alone places its points, whatever the order of
        // visits; 571 cx + 23 cy wraps as the integers of the layout do.
        CRandomGenerator draw(uint32_t(571u * uint32_t(cx) + 23u * uint32_t(cy)));
        const auto unit = [&draw] { return float(draw.Next()) / 32767.0f; };
        int count = 1;
        if (shape == kOctagonal || shape == kTriangular)
            count = 2;
        else if (shape != kSquare && shape != kHexagonal)
            count = counts[draw.Next() & 0x1FFF];
        for (int i = 0; i < count; ++i) {
            float m = 0, o = 0, e = 1;
            switch (shape) {
            case kRandom:
                m = unit();
                o = unit();
                break;
            case kSquare:
                m = o = 0.5f;
                if (h != 0.0f) {
                    m = h * (unit() - 0.5f) + 0.5f;
                    o = h * (unit() - 0.5f) + 0.5f;
                }
                break;
            case kHexagonal:
                o = (cx & 1) ? 0.5f : 0.0f;
                m = 0.75f;
                if (h != 0.0f)
                    Jitter(tables, h, cx, cy, m, o);
                break;
            case kOctagonal:
                // The second point counts 1.6 times as far.
                m = o = i == 0 ? 0.207f : 0.707f;
                e = i == 0 ? 1.0f : 1.6f;
                if (h != 0.0f)
                    Jitter(tables, h, cx, cy, m, o);
                break;
            case kTriangular: {
                const bool odd = (cy & 1) != 0;
                o = i == 0 ? 0.35f : 0.65f;
                m = (i == 0) == odd ? 0.75f : 0.25f;
                if (h != 0.0f)
                    Jitter(tables, h, cx, cy, m, o);
                break;
            }
            default:
                // Any other shape read from a file is a random layout's count
                // with every point at the cell's corner.
                break;
            }
            CNearPoint q;
            q.x = float(cx) + m;
            q.y = float(cy) + o;
            q.dx = e * std::fabs(fx - m);
            q.dy = e * std::fabs(fy - o);
            q.d = std::sqrt(q.dx * q.dx + q.dy * q.dy);
            nearest.Insert(q);
        }
        return nearest.p[2].d;
    };

    const int cx = int(x), cy = int(y);
    const float fx = x - float(cx), fy = y - float(cy);
    float r = visit(cx, cy, fx, fy);
    if (r > fy)
        r = visit(cx, cy - 1, fx, fy + 1.0f);
    if (r > 1.0f - fy)
        r = visit(cx, cy + 1, fx, fy - 1.0f);
    for (int side : {-1, 1}) {
        const float reach = side < 0 ? fx : 1.0f - fx;
        if (!(r > reach))
            continue;
        const float sx = fx - float(side);
        r = visit(cx + side, cy, sx, fy);
        if (r > fy)
            r = visit(cx + side, cy - 1, sx, fy + 1.0f);
        if (r > 1.0f - fy)
            r = visit(cx + side, cy + 1, sx, fy - 1.0f);
    }

    const CNearPoint& p = nearest.p[0];
    float value = p.d;
    constexpr float kAngle = 0.01f * kAngleWeight, kEdge = 0.01f * kEdgeWeight;
    float a = std::atan2(y - p.y, x - p.x);
    if (a < 0.0f)
        a += 6.283185f;
    value += kAngle * a * 0.079577476f;
    // On a feature point the closeness term is infinite: the pixel is
    // written as full brightness.
    value += kEdge / (p.dx + p.dy);
    return value;
}

void CCellularTexture::ApplyLaidOut(CArgbImage& image, const CTextureLayout& layout) const {
    if (scale == 0.0f || stretch == 0.0f)
        return;
    const CTextureRotation turn(direction);
    const float limit = 0.1f * turbulence;
    const float factor = 2.0f * (0.02f * strength) * 40.0f;
    const float yScale = scale * 0.1f * stretch;
    const auto cell = [this](float cx, float cy) { return Cell(cx, cy); };
    ApplyTextureOffsets(image, layout, [&](float x, float y) {
        const float cx = turn.U(x, y) / scale + 1000.0f;
        const float cy = turn.V(x, y) / yScale + 1000.0f;
        const float value = limit == 1.0f ? cell(cx, cy) : OctaveSum(cx, cy, limit, cell);
        return value * factor;
    });
}
