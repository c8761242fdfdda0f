/*
 * Draws the figure's picture as a textured quad and then, over it, triangles running out from the
 * figure's outline. Render stores the frame request first, since the quad is built from that
 * stored frame, then draws the quad, turns texturing off and draws a ray mesh made for this one
 * call. The ray mesh needs its fields set before Build, which turns each outline point into three
 * vertices with matching colours, and it is sorted once it has faces. Mouse presses choose which
 * key value Step moves.
 */
#include "effects/sfx/spray_light.h"

#include "effects/core/effect_registry.h"
#include "effects/sfx/bezier_nodes.h"
#include "foundation/geometry/angles.h"
#include "foundation/io/archive.h"
#include "foundation/raster/shape.h"

#include <GL/gl.h>

#include <cmath>

// --- Meshes ------------------------------------------------------------------

int CSprayLightImageMesh::Build() {
    Clear();
    const float w = eyeWidth / 2, h = eyeHeight / 2, d = cameraDistance;
    // Texture v runs down while eye y runs up, so the bottom corners take v 1 and the top ones v
    // 0.
    AddVertex(Vertex(-w, -h, -d, 0, 1));
    AddVertex(Vertex(w, -h, -d, 1, 1));
    AddVertex(Vertex(w, h, -d, 1, 0));
    AddVertex(Vertex(-w, h, -d, 0, 0));
    AddFace(0, 1, 2);
    AddFace(2, 3, 0);
    MapTexCoords();
    PlaceAll(false);
    return 1;
}

CVector3 CSprayLightMesh::ObjectToEye(const CFPoint& p) const {
    CMatrix3 m;
    transform.BuildMatrix(m);
    CMatrix3 zoom;
    zoom.SetScale(CFPoint(viewZoom, viewZoom));
    m.Multiply(zoom);
    // The corner is added after the mapping, so neither the figure's transform nor the zoom scales
    // it.
    const CFPoint corner(float(camera.viewport.left), float(camera.viewport.top));
    CVector3 eye(0, 0, cameraDistance);
    camera.ScreenToEye(m.MapPoint(p) + corner, eye);
    return eye;
}

int CSprayLightMesh::Build() {
    Clear();
    colours.clear();
    if (!outline)
        return 1;
    const float lat = latitude * kDegToRad, lon = longitude * kDegToRad;
    // A unit vector from spherical angles: latitude 0 gives (0, 0, 1) at any longitude, latitude
    // 90 with longitude 0 gives (1, 0, 0).
    const CVector3 d(std::sin(lat) * std::cos(lon), std::sin(lat) * std::sin(lon), std::cos(lat));
    // The colour is packed alpha, red, green, blue from the top byte down: 0x32FF0000 gives red 1
    // and alpha 50 / 255, about 0.2.
    const float r = float((lightColour >> 16) & 0xFF) / 255.0f;
    const float g = float((lightColour >> 8) & 0xFF) / 255.0f;
    const float b = float(lightColour & 0xFF) / 255.0f;
    const float a = float(lightColour >> 24) / 255.0f;
    const CColour clear{r, g, b, 0}, full{r, g, b, a};

    std::vector<CFPoint> points;
    for (const auto& contour : outline->contours) {
        points.clear();
        FlattenBezierNodes(contour->nodes, points);
        const int first = VertexCount();
        for (const CFPoint& p : points) {
            CMeshVertex edge;
            edge.position = ObjectToEye(p);
            edge.normal = CVector3(0, 0, 1);
            edge.texCoord = CFPoint(0, 0);
            CMeshVertex end = edge;
            end.position = CVector3(edge.position.x + length * d.x, edge.position.y + length * d.y,
                                    edge.position.z + length * d.z);
            CMeshVertex nearer;
            InterpolateMeshVertex(edge, end, nearer, nearFraction);
            AddVertex(edge);
            AddVertex(end);
            AddVertex(nearer);
            // Same order as the vertices just added, because DrawRays looks up both by one index.
            // The clear colour keeps the light's red, green and blue.
            colours.push_back(clear);
            colours.push_back(clear);
            colours.push_back(full);
        }
        const int n = int(points.size());
        for (int j = 0; j < n; ++j) {
            // The modulo closes the contour: with 4 points starting at vertex 0, the last point's
            // vertices 9, 10 and 11 join 0, 1 and 2. An empty contour skips the loop, so n is not
            // zero here.
            const int k = first + 3 * j, next = first + 3 * ((j + 1) % n);
            const int o = k, e = k + 1, m = k + 2;
            const int o2 = next, e2 = next + 1, m2 = next + 2;
            // Two triangles fill the short strip from the outline to the near points, the other
            // two the long strip from there to the ends.
            AddFace(m, o, o2);
            AddFace(m, o2, m2);
            AddFace(e, m, m2);
            AddFace(e, m2, e2);
        }
    }
    return 1;
}

void CSprayLightMesh::DrawRays() const {
    glDisable(GL_AUTO_NORMAL);
    glDisable(GL_NORMALIZE);
    // Without a depth test the order of the faces decides what is drawn on top, hence the sort in
    // CreateRayMesh.
    glDisable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glBegin(GL_TRIANGLES);
    for (const CMeshFace& face : faces) {
        if (!face.indices)
            continue;
        for (const int32_t i : *face.indices) {
            const CColour& c = colours[size_t(i)];
            glColor4f(c[0] * c[3], c[1] * c[3], c[2] * c[3], c[3]);
            const CVector3& p = vertices[size_t(i)].position;
            glVertex3f(p.x, p.y, p.z);
        }
    }
    glEnd();
}

// --- Effect ------------------------------------------------------------------

int CSprayLightEffect::TrackMouse(uint32_t flags, ICanvasWindow& window, const POINT& point) {
    mode = (mode + 1) % 3;
    return CFormEffect::TrackMouse(flags, window, point);
}

void CSprayLightEffect::Step() {
    // Past the top the value starts again in the same step (90 -> 91 -> 0).
    const auto advance = [](float& value, float top) {
        value += 1;
        if (value > top)
            value = 0;
    };
    switch (mode) {
    case 0:
        advance(key.longitude, 360);
        break;
    case 1:
        advance(key.latitude, 90);
        break;
    case 2:
        advance(key.length, 100);
        break;
    default:
        break;
    }
}

void CSprayLightEffect::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << lightColour << maxLength;
    else
        ar >> lightColour >> maxLength;
    key.Serialize(ar);
}

std::unique_ptr<CFormMesh> CSprayLightEffect::CreateRenderer() {
    auto quad = std::make_unique<CSprayLightImageMesh>(CameraForFrame(frame), frame.view.GetZoom());
    const float range[4] = {texU0, texU1, texV0, texV1};
    SetUpMesh(*quad, rect, range, transform, pictureScale);
    quad->Build();
    return quad;
}

std::unique_ptr<CSprayLightMesh>
CSprayLightEffect::CreateRayMesh(const CFrameRequest& drawing) const {
    auto rays = std::make_unique<CSprayLightMesh>(CameraForFrame(drawing), drawing.view.GetZoom());
    const float range[4] = {texU0, texU1, texV0, texV1};
    SetUpMesh(*rays, rect, range, transform, pictureScale);
    rays->outline = shape;
    rays->lightColour = lightColour;
    rays->longitude = key.longitude;
    rays->latitude = key.latitude;
    // The key holds a percentage: 50 per cent of a maximum of 50 gives 25 eye units.
    rays->length = key.length * maxLength * 0.01f;
    rays->nearFraction = nearFraction;
    rays->Build();
    rays->SortFaces();
    return rays;
}

void CSprayLightEffect::Render(int alpha, const CFrameRequest& drawing) {
    frame = drawing;
    EnableScissor(true, frame);
    {
        const C3DDrawScope scope(CameraForFrame(frame));
        RebuildMesh();
        BindTexture();
        if (mesh)
            mesh->Render(OpacityColour(alpha));
        // The rays send no texture coordinates, so texturing must be off for their vertex colours
        // to show unaltered.
        glDisable(GL_TEXTURE_2D);
        CreateRayMesh(frame)->DrawRays();
    }
    EnableScissor(false, frame);
    modified = 0;
}

void RegisterSprayLightEffect() {
    RegisterFormEffect<CSprayLightEffect, CSprayLightParam>();
}
