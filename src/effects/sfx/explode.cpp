/*
 * Breaks a picture into loose triangles and computes where they are at a given progress.
 * BuildPattern cuts the grid, keeps a rest copy and draws a motion per triangle; Animate derives
 * positions from that copy and places them on the canvas. The effect hands its settings to a new
 * mesh, then runs both in that order, with a seed computed from the same settings.
 */
#include "effects/sfx/explode.h"

#include "foundation/io/archive.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>

int CExplodeMesh::BuildPattern(uint32_t seed) {
    Clear();
    m_motions.clear();
    const int n = kGridPoints - 1;
    const float w = eyeWidth, h = eyeHeight;
    auto grid = [&](int i, int j) {
        CMeshVertex v = Vertex(float(i) / float(n) * w - w / 2, float(j) / float(n) * h - h / 2, 0,
                               float(i) / float(n), 1 - float(j) / float(n));
        v.normal = CVector3(0, 0, -1);
        return v;
    };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const CMeshVertex bl = grid(i, j), tl = grid(i, j + 1);
            const CMeshVertex tr = grid(i + 1, j + 1), br = grid(i + 1, j);
            // Vertices are not shared between triangles, so the pieces can part. Triangle t owns
            // vertices 3t to 3t + 2, which Animate relies on.
            for (const CMeshVertex* t : {&bl, &tl, &tr, &tr, &br, &bl})
                AddVertex(*t);
            const int first = VertexCount() - 6;
            AddFace(first, first + 1, first + 2);
            AddFace(first + 3, first + 4, first + 5);
        }
    MapTexCoords();
    m_rest = vertices;

    // Draws as the C run-time's rand() / 32767 gave them: 0 to 1.
    std::mt19937 random(seed);
    auto draw = [&random] { return float(random() % 32768u) / 32767.0f; };
    m_motions.resize(size_t(kTriangles));
    for (size_t t = 0; t < m_motions.size(); ++t) {
        CMotion& m = m_motions[t];
        // The order of the draws is part of the pattern: three spins, then z, y and x of the
        // direction. Reordering them or adding one changes the pieces for the same seed.
        for (float& s : m.spin)
            s = draw() * 100;
        const float a = draw(), b = draw(), c = draw();
        m.direction = CVector3(c - 0.5f, b - 0.5f, a - 0.5f);
        m.direction.Normalize();
        m.direction *= velocity;
        CVector3 centre(0, 0, 0);
        for (size_t k = 0; k < 3; ++k)
            centre += m_rest[t * 3 + k].position;
        m.centre = centre * (1.0f / 3);
    }
    return 1;
}

void CExplodeMesh::Animate(float progress) {
    // Without a matching pattern the vertices stay untouched.
    if (m_rest.size() != vertices.size() || m_motions.size() * 3 != vertices.size())
        return;
    // Past 1 + 0.05 / g the flight's logarithm has no value.
    const float e = std::clamp(progress, 0.0f, 1.0f);
    // The floor on g avoids dividing by zero. With accelerate 10, g is 0.01 and 0.05 / g is 5: at
    // progress 0 flight is ln 6 - ln 5, about 0.18, and fall is 50; at progress 1 both are 0 and
    // the picture is whole.
    const float g = std::max(accelerate * 0.001f, 0.001f);
    const float fall = 50 * (1 - e) * (1 - e);
    const float flight = std::log(1 - e + 0.05f / g) - std::log(0.05f / g);
    for (size_t t = 0; t < m_motions.size(); ++t) {
        const CMotion& motion = m_motions[t];
        const CVector3 offset = CVector3(0, -gravity * fall, 0) + motion.direction * (100 * flight);
        CVector3 centre(0, 0, 0);
        for (size_t k = 0; k < 3; ++k) {
            // Starts from the rest copy, so repeated calls do not add up.
            vertices[t * 3 + k].position = m_rest[t * 3 + k].position + offset;
            centre += vertices[t * 3 + k].position;
        }
        centre = centre * (1.0f / 3);
        const float turn = flight * velocity * 0.05f;
        CMatrix4 m;
        // Spins the piece about its own moved centre: shift to the origin, turn, shift back.
        // Normals take the turn alone.
        m.SetTranslation(CVector3(-centre.x, -centre.y, -centre.z));
        CMatrix4 spin;
        spin.Rotate(motion.spin[0] * turn, motion.spin[1] * turn, motion.spin[2] * turn);
        m.Multiply(spin);
        CMatrix4 back;
        back.SetTranslation(centre);
        m.Multiply(back);
        for (size_t k = 0; k < 3; ++k) {
            CMeshVertex& v = vertices[t * 3 + k];
            CVector3 p, n;
            m.TransformPoint(v.position, p);
            spin.TransformNormal(m_rest[t * 3 + k].normal, n);
            v.position = p;
            v.normal = n;
        }
    }
    // The pieces turn around depth 0, so the camera distance comes off after the spin and before
    // the projection.
    for (CMeshVertex& v : vertices)
        v.position.z -= cameraDistance;
    PlaceAll(false);
}

void CExplodeEffect::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << velocity << accelerate << gravity;
    else
        ar >> velocity >> accelerate >> gravity;
    key.Serialize(ar);
}

uint32_t CExplodeEffect::PatternSeed() const {
    uint32_t seed = 0x45585044u;
    // Mixes the bit patterns in a fixed order with wrapping arithmetic. Changing the constants or
    // the order would rearrange the pieces of saved projects.
    for (float f : {velocity, accelerate, gravity})
        seed = seed * 0x9E3779B1u ^ std::bit_cast<uint32_t>(f);
    return seed;
}

std::unique_ptr<CFormMesh> CExplodeEffect::CreateRenderer() {
    auto pieces = NewMesh<CExplodeMesh>();
    // Velocity must be set before BuildPattern, which multiplies it into the directions.
    pieces->velocity = velocity;
    pieces->accelerate = accelerate;
    pieces->gravity = gravity;
    pieces->BuildPattern(PatternSeed());
    pieces->Animate(key.degree * 0.01f);
    return pieces;
}
