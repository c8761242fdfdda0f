/*
 * Shared groundwork for effects that draw a picture as a mesh under perspective. A frame passes
 * through it in order: the draw scope saves GL state and sets the camera, lights are set under
 * that camera, the mesh gets its size, texture range and transform from SetUpMesh, and vertices
 * are then mapped and placed on the canvas. The two scope classes put back in their destructors
 * what their constructors changed, so they must be destroyed while the same GL context, and for
 * the edges the same texture, is current.
 */
#include "effects/sfx/effect_3d.h"

#include "foundation/geometry/angles.h"
#include "foundation/io/archive.h"

#include <GL/gl.h>

// The order is entering, leaving, staying: Shrink gives {100, 100, 0} and Grow {0, 0, 100}.
CKeyPresets<float> DegreePresets(EDegreePresets presets) {
    const bool shrink = presets == EDegreePresets::Shrink;
    const float ends = shrink ? 100.0f : 0.0f;
    return {ends, ends, shrink ? 0.0f : 100.0f};
}

CMatrix4 RotationXYZ(const CVector3& degrees) {
    CMatrix4 m;
    m.Rotate(degrees.x * kDegToRad, degrees.y * kDegToRad, degrees.z * kDegToRad);
    return m;
}

CMeshVertex C3DEffectMesh::Vertex(float x, float y, float z, float u, float v) const {
    CMeshVertex m;
    m.position = CVector3(x, y, z);
    m.normal = CVector3(0, 0, 1);
    m.texCoord = CFPoint(u, v);
    return m;
}

// Overwrites the 0..1 coordinates in place, so call it once per build: a second call would map the
// mapped values again. With a range of 0.2 to 0.6, u = 0.25 becomes 0.3.
void C3DEffectMesh::MapTexCoords() {
    for (CMeshVertex& v : vertices)
        v.texCoord =
            CFPoint(texU0 + v.texCoord.x * (texU1 - texU0), texV0 + v.texCoord.y * (texV1 - texV0));
}

void C3DEffectMesh::PlaceAll(bool sort) {
    for (CMeshVertex& v : vertices)
        v.position = PlaceOnCanvas(v.position, false);
    // Sorting comes last because it has to see the placed positions, not the eye-space ones.
    if (sort)
        SortFaces();
}

// At scale 1 the picture already has its canvas size, so the ordinary layout serves. The empty
// default canvasRect also turns this off, and the test for a non-empty rect keeps SetUpMesh from
// dividing by zero.
bool LaysOutOverCanvasRect(const RECT& rect, float pictureScale, const RECT& canvasRect) {
    return pictureScale > 0 && pictureScale != 1.0f && rect.right > rect.left &&
           rect.bottom > rect.top && canvasRect.right > canvasRect.left &&
           canvasRect.bottom > canvasRect.top;
}

void SetUpMesh(CProjectedMesh3D& mesh, const RECT& rect, const float texRange[4],
               const CTransform2D& transform, float pictureScale, const RECT& canvasRect) {
    const float s = pictureScale > 0 ? pictureScale : 1.0f;
    if (LaysOutOverCanvasRect(rect, pictureScale, canvasRect)) {
        const RECT& c = canvasRect;
        mesh.SetCenter(CFPoint(float((c.left + c.right) / 2), float((c.top + c.bottom) / 2)));
        mesh.SetSize(float(c.right - c.left), float(c.bottom - c.top));
        // Canvas unit x lies at picture pixel x s.
        const float du = (texRange[1] - texRange[0]) / float(rect.right - rect.left);
        const float dv = (texRange[3] - texRange[2]) / float(rect.bottom - rect.top);
        // Example: rect 10..210 across at s = 2, canvasRect 0..110 and texture range 0..1. Then du
        // is 1/200, the left edge maps to (0 - 10) / 200 = -0.05 and the right to (220 - 10) / 200
        // = 1.05, so the picture keeps its place within the wider mesh.
        mesh.SetTexCoordRange(texRange[0] + (float(c.left) * s - float(rect.left)) * du,
                              texRange[0] + (float(c.right) * s - float(rect.left)) * du,
                              texRange[2] + (float(c.top) * s - float(rect.top)) * dv,
                              texRange[2] + (float(c.bottom) * s - float(rect.top)) * dv);
        CTransform2D units = transform;
        // The mesh is measured in canvas units now, so the factor s taken out of its size goes
        // back into the transform.
        units.scale = units.scale * s;
        mesh.SetTransform(units);
        return;
    }
    // The sum is halved as an integer before the division by s: edges 0 and 5 give 2, not 2.5.
    mesh.SetCenter(
        CFPoint(float((rect.left + rect.right) / 2) / s, float((rect.top + rect.bottom) / 2) / s));
    mesh.SetSize(float(rect.right - rect.left) / s, float(rect.bottom - rect.top) / s);
    mesh.SetTexCoordRange(texRange[0], texRange[1], texRange[2], texRange[3]);
    CTransform2D units = transform;
    units.scale = units.scale * s;
    mesh.SetTransform(units);
}

C3DTextureEdges::C3DTextureEdges(bool on) : m_on(on) {
    if (!m_on)
        return;
    // Wrapping and border colour belong to the bound texture object, so the texture must be bound
    // before this object is made and still be bound when it is destroyed.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &m_wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &m_wrapT);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, m_border);
    const float clear[4] = {0, 0, 0, 0};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, clear);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
}

C3DTextureEdges::~C3DTextureEdges() {
    // Nothing was saved when off; the zeros in the fields must not reach the texture.
    if (!m_on)
        return;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, m_wrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, m_wrapT);
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, m_border);
}

C3DDrawScope::C3DDrawScope(const CGLCamera& camera) {
    // The attribute stack does not hold the matrices themselves, so both are pushed separately.
    // GL_TRANSFORM_BIT keeps the matrix mode.
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_VIEWPORT_BIT | GL_POLYGON_BIT |
                 GL_TRANSFORM_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // Triangles are painted in the order the meshes leave them.
    glDisable(GL_DEPTH_TEST);
    camera.SetupPerspective();
}

C3DDrawScope::~C3DDrawScope() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // Popped last, because the matrix pops above change the matrix mode that this restores.
    glPopAttrib();
}

std::array<CLightParams, 3> DefaultEffectLights() {
    std::array<CLightParams, 3> lights;
    const float ys[3] = {0, 1, 0.5f};
    for (size_t i = 0; i < 3; ++i) {
        lights[i].type = i < 2 ? 1 : 0;
        // x and y are fractions that EnableLights multiplies by the picture's size: for 200 x 100,
        // the second light points from (100, 100, 1000) before normalising.
        lights[i].direction = CVector3(0.5f, ys[i], 1000);
        lights[i].direction.w = 1;
        lights[i].red = lights[i].green = lights[i].blue = 0.5f;
    }
    return lights;
}

void EnableLights(const std::array<CLightParams, 3>& lights, float w, float h, int alpha,
                  const CLightingSetup& setup) {
    glEnable(GL_LIGHTING);
    // Scaling in the model-view matrix would otherwise change the length of the normals and with
    // it the brightness.
    glEnable(GL_NORMALIZE);
    glShadeModel(GL_SMOOTH);
    if (setup.cullBackFaces) {
        glFrontFace(GL_CCW);
        glEnable(GL_CULL_FACE);
    }
    for (int i = 0; i < 3; ++i) {
        const CLightParams& light = lights[size_t(i)];
        const GLenum id = GLenum(GL_LIGHT0 + i);
        if (light.type == 0) {
            // Switched off explicitly, since the light may still be on from earlier GL state.
            glDisable(id);
            continue;
        }
        glEnable(id);
        const float c[3] = {light.red, light.green, light.blue};
        const float ambient[4] = {0.1f * c[0], 0.1f * c[1], 0.1f * c[2], 1};
        const float d = setup.diffuseShare;
        const float diffuse[4] = {d * c[0], d * c[1], d * c[2], 1};
        const float specular[4] = {c[0], c[1], c[2], 1};
        CVector3 p(light.direction.x * w, light.direction.y * h, light.direction.z);
        p.Normalize();
        // The fourth component 0 makes the light directional. GL transforms it by the model-view
        // matrix current at the call, so the camera must be set up first.
        const float position[4] = {p.x, p.y, p.z, 0};
        glLightfv(id, GL_AMBIENT, ambient);
        glLightfv(id, GL_DIFFUSE, diffuse);
        glLightfv(id, GL_SPECULAR, specular);
        glLightfv(id, GL_POSITION, position);
    }
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, setup.localViewer ? 1 : 0);
    // Opacity goes into the colour as well as the fourth component, from which GL takes the lit
    // alpha. An alpha of 51 gives 0.2 throughout; values outside 0..255 are clamped.
    const float a = float(std::clamp(alpha, 0, 255)) / 255.0f;
    const float material[4] = {a, a, a, a};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, material);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, material);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, material);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 50);
}
