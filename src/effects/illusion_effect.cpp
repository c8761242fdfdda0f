/*
 * Draws the tail as a row of textured quads, one for each copy built, ordered from the furthest to
 * the picture so that nearer copies cover farther ones. CreateRenderer passes the key's length,
 * the direction and the scale to BuildFrom, which sets copyCount and firstCopy. Render uses both
 * to turn a triangle's index back into a copy number, so BuildFrom must run first and must keep
 * two triangles to a copy.
 */
#include "effects/illusion_effect.h"

#include "foundation/gl/gl_renderer.h"
#include "foundation/io/archive.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

// A count of 2.4 gives 2 copies and 2.5 gives 3; a count that is not finite gives just the
// picture.
int CIllusionMesh::BuildFrom(float count, float ax, float ay, float step) {
    // Lengths beyond int (a damaged key) are held where every copy but the
    // last kMaxDrawnCopies is out of sight anyway.
    const double wanted = std::isfinite(count) ? std::trunc(double(count) + 0.5) : 1.0;
    copyCount = int(std::clamp(wanted, 1.0, 1e9));
    // For 20000 copies the first one built is 3617, leaving 16383 quads. Their 65532 vertices
    // still fit 16-bit indices.
    firstCopy = std::max(0, copyCount - kMaxDrawnCopies);
    const double length = std::sqrt(double(ax) * ax + double(ay) * ay);
    CFPoint d(0, 0);
    if (length > 0 && std::isfinite(length))
        d = CFPoint(float(-ax / length) * step, float(-ay / length) * step);
    const float w = frame.width, h = frame.height;
    const float left = frame.center.x - w / 2, top = frame.center.y - h / 2;
    std::vector<CFormMeshVertex> vertices;
    std::vector<uint16_t> indices;
    const int drawn = copyCount - firstCopy;
    vertices.reserve(size_t(drawn) * 4);
    indices.reserve(size_t(drawn) * 6);
    for (int c = firstCopy; c < copyCount; ++c) {
        // The last copy gets offset zero. With three copies, direction (1, 0) and step 1, the x
        // offsets are -2, -1 and 0.
        const CFPoint o = d * float(copyCount - 1 - c);
        const int v = int(vertices.size());
        vertices.push_back(frame.Vertex(left + o.x, top + o.y, 0, 0));
        vertices.push_back(frame.Vertex(left + o.x, top + h + o.y, 0, 1));
        vertices.push_back(frame.Vertex(left + w + o.x, top + h + o.y, 1, 1));
        vertices.push_back(frame.Vertex(left + w + o.x, top + o.y, 1, 0));
        for (int i : {v, v + 1, v + 2, v + 2, v + 3, v})
            indices.push_back(uint16_t(i));
    }
    return Finish(std::move(vertices), std::move(indices));
}

int CIllusionMesh::CopyAlpha(int c, int k, int alpha, float trailAlpha) {
    if (c >= k - 1)
        return alpha;
    // At full alpha and a trailAlpha of 25, copy 49 of 100 gets 0.5 x 25 x 0.002 x 255 = 6.375, so
    // 6. Even a trailAlpha of 100 keeps the tail below a fifth of the figure's alpha.
    const double a =
        (double(c) + 1) / double(k) * (double(alpha) / 255.0) * double(trailAlpha) * 0.002 * 255.0;
    return int(std::clamp(a, 0.0, 255.0));
}

void CIllusionMesh::Render(uint32_t argb) const {
    const int alpha = int(argb >> 24);
    const size_t triangles = m_indices.size() / 3;
    glBegin(GL_TRIANGLES);
    for (size_t t = 0; t < triangles; ++t) {
        const CFormMeshVertex* v[3];
        if (!TriangleVertices(t, v))
            continue;
        // Both triangles of a quad share one colour, so it is set at the first and stays current
        // for the second.
        if (t % 2 == 0) {
            const int c = firstCopy + int(t / 2);
            const uint32_t colour = OpacityColour(CopyAlpha(c, copyCount, alpha, trailAlpha));
            glColor4ub(GLubyte(colour >> 16), GLubyte(colour >> 8), GLubyte(colour),
                       GLubyte(colour >> 24));
        }
        for (const CFormMeshVertex* p : v) {
            glTexCoord2f(p->texCoord.x, p->texCoord.y);
            glVertex2f(p->position.x, p->position.y);
        }
    }
    glEnd();
}

CIllusionEffect::CIllusionEffect() : CFormFamilyEffect(kIllusionKey.id) {
    // Until the owner hands over its direction of motion.
    anchor = CFPoint(0.70710677f, 0.70710677f);
}

void CIllusionEffect::SetAnchor(const CFPoint& p) {
    if (p.x != anchor.x || p.y != anchor.y)
        modified = 1;
    anchor = p;
}

void CIllusionEffect::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << trailAlpha;
    else
        ar >> trailAlpha;
    key.Serialize(ar);
    modified = 1;
}

std::unique_ptr<CFormMesh> CIllusionEffect::CreateRenderer() {
    auto m = std::make_unique<CIllusionMesh>();
    // The frame must be set before BuildFrom, which reads its size and centre.
    m->frame = MeshFrame();
    m->trailAlpha = trailAlpha;
    m->BuildFrom(key.value, anchor.x, anchor.y, pictureScale);
    return m;
}

int64_t CIllusionEffect::ListContent(uint32_t colour) const {
    // The float's bit pattern fills the upper half and the colour the lower, so a change in either
    // gives a different value.
    uint32_t bits = 0;
    std::memcpy(&bits, &trailAlpha, sizeof bits);
    return int64_t((uint64_t(bits) << 32) | colour);
}
