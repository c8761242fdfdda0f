/*
 * Draws a picture as a waving flag made of vertical strips. CreateRenderer picks a strip width
 * from the picture's canvas size, has the mesh built flat at the camera distance, and then applies
 * the key's wave to it. Lighting is set up beforehand in BeginDraw when it is switched on.
 * Serialize also carries a grid of points, which the mesh building here does not use but the
 * stream format requires.
 */
#include "effects/sfx/flag.h"

#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

// Document version from which the water effects and the Flag store their
// lights.
constexpr uint16_t kFlagLightsSince = 38;

} // namespace

// Held at ten times the working values: CreateRenderer passes on strength 10, frequency 2 and
// velocity 2.
CWaveParams CFlagParam::DefaultWave() {
    CWaveParams wave;
    wave.strength = 100;
    wave.frequency = 20;
    wave.velocity = 20;
    wave.progress = 0;
    return wave;
}

CFlagStripMesh::CFlagStripMesh(const CGLCamera& frameCamera, float zoom)
    : CFlagMesh3D(frameCamera, zoom) {
    // The camera's own distance, not the mesh's stand-alone 256 x 256.
    eyeWidth = eyeHeight = 0;
}

// Returns 0 with an empty mesh when size or spacing is not positive, NaN included. The rest
// positions are stored on that path too, so none remain from an earlier build.
int CFlagStripMesh::Build() {
    Clear();
    if (!(eyeWidth > 0 && eyeHeight > 0 && spacing > 0)) {
        KeepRestPositions();
        return 0;
    }
    const float w = eyeWidth / 2, h = eyeHeight / 2, d = cameraDistance;
    // Strip edges: the picture's sides and every multiple of the spacing
    // strictly between them; their count is bounded.
    const float step = std::max(spacing, eyeWidth / float(kMaxStrips));
    std::vector<float> edges{-w};
    // Edges are multiples of the step counted from the centre. A width of 100 with step 30 gives
    // -50, -30, 0, 30, 50: four strips, the outer ones narrower. The test inside guards against
    // rounding putting an edge on or past the left side.
    for (float k = std::floor(-w / step) + 1; k * step < w; k += 1)
        if (k * step > -w)
            edges.push_back(k * step);
    edges.push_back(w);
    // Top before bottom at each edge: the faces below find edge i at vertices 2i and 2i + 1.
    for (float x : edges)
        for (float y : {h, -h}) {
            CMeshVertex v;
            v.position = CVector3(x, y, -d);
            v.normal = CVector3(0, 0, 1);
            v.texCoord = TexCoordAt(x, y);
            AddVertex(v);
        }
    for (int i = 0; i + 1 < int(edges.size()); ++i) {
        const int top = 2 * i, bottom = top + 1;
        // Counter-clockwise seen from the camera, as the lit drawing culls.
        AddFace(top, bottom, bottom + 2);
        AddFace(top, bottom + 2, top + 2);
    }
    KeepRestPositions();
    return 1;
}

float CFlagEffect::StripWidth(int w, int h) {
    // Integer division steps the width in quarters: 800 x 600 gives 1400 / 102 = 13 quarters, so
    // 3.25. The sum is taken in 64 bits so that it cannot overflow.
    const int64_t quarters = (int64_t(w) + int64_t(h)) / 102;
    // Below 102 pixels the quarters would be none; a quarter of an eye
    // unit is the finest strip any figure gets.
    return float(std::max<int64_t>(quarters, 1)) * 0.25f;
}

void CFlagEffect::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // A figure without a grid gets an even one over its current rectangle, and keeps it after
        // saving. At least two columns and rows avoid dividing by zero.
        if (gridPoints.empty()) {
            gridRect = rect;
            const int cols = std::max(gridCols, 2), rows = std::max(gridRows, 2);
            for (int j = 0; j < rows; ++j)
                for (int i = 0; i < cols; ++i)
                    gridPoints.emplace_back(
                        float(rect.left) +
                            float(i) * float(rect.right - rect.left) / float(cols - 1),
                        float(rect.top) +
                            float(j) * float(rect.bottom - rect.top) / float(rows - 1));
            gridCols = cols;
            gridRows = rows;
        }
        ar << gridSpacing << gridRect.left << gridRect.top << gridRect.right << gridRect.bottom
           << gridCols << gridRows;
        for (const CFPoint& p : gridPoints)
            ar << p;
        key.Serialize(ar);
        ar << storedA << storedB << storedColour << lightOn;
    } else {
        ar >> gridSpacing >> gridRect.left >> gridRect.top >> gridRect.right >> gridRect.bottom >>
            gridCols >> gridRows;
        const int64_t count = int64_t(gridCols) * int64_t(gridRows);
        // Checked before the allocation, at 8 bytes a point, so a damaged count cannot claim a
        // huge block. The signs are tested separately because two negative counts have a positive
        // product.
        if (gridCols < 0 || gridRows < 0 || uint64_t(count) * 8 > ar.BytesLeft()) {
            ar.Fail("Flag: grid of " + std::to_string(gridCols) + " x " + std::to_string(gridRows) +
                    " points exceeds the " + std::to_string(ar.BytesLeft()) + " bytes left");
            gridCols = 100;
            gridRows = 2;
            gridPoints.clear();
            return;
        }
        gridPoints.assign(size_t(count), CFPoint(0, 0));
        for (CFPoint& p : gridPoints)
            ar >> p;
        key.Serialize(ar);
        ar >> storedA >> storedB >> storedColour >> lightOn;
    }
    // Storing writes the lights whatever the version; loading an older document leaves the lights
    // as they were.
    if (ar.IsStoring() || GetDocumentVersion() >= kFlagLightsSince)
        for (CLightParams& light : lights)
            light.Serialize(ar);
}

std::unique_ptr<CFormMesh> CFlagEffect::CreateRenderer() {
    auto strips = NewMesh<CFlagStripMesh>();
    // The strips are as wide as the canvas-size picture's.
    const CFPoint size = UsesCanvasRect() ? CFPoint(float(canvasRect.right - canvasRect.left),
                                                    float(canvasRect.bottom - canvasRect.top))
                                          : CFPoint(float(rect.right - rect.left) / pictureScale,
                                                    float(rect.bottom - rect.top) / pictureScale);
    // Spacing goes in before Build, and Wave comes after it because it needs the built vertices.
    strips->SetSpacing(StripWidth(int(size.x), int(size.y)));
    strips->Build();
    // Scaled on a copy, so the key keeps its stored units.
    CWaveParams wave = key.wave;
    wave.strength *= 0.1f;
    wave.frequency *= 0.1f;
    wave.velocity *= 0.1f;
    strips->Wave(wave);
    return strips;
}

void CFlagEffect::BeginDraw(int alpha) {
    if (!lightOn)
        return;
    const CFPoint size = SourceSize();
    // Culling is on here, so the winding of the faces made in Build decides which side shows.
    EnableLights(lights, size.x, size.y, alpha, CLightingSetup{0.8f, false, true});
}
