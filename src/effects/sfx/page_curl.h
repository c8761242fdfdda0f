// "Page Curl": the picture rolled up like a page. A fold line perpendicular
// to a direction sweeps across the picture; beyond it the picture wraps
// round a cylinder and then lies flat behind the rest, optionally lit.
#pragma once

#include "effects/core/effect_ids.h"
#include "effects/sfx/effect_3d.h"

#include <array>
#include <vector>

inline constexpr CDegreeKeyTraits kPageCurlKey{kPageCurlEffectId, EDegreePresets::Shrink, 0.0f,
                                               0.002f, false};
using CPageCurlParam = CDegreeParam<kPageCurlKey>;

class CPageCurlMesh : public C3DEffectMesh {
public:
    // The page lies at depth 100 whatever the camera.
    CPageCurlMesh(const CGLCamera& frameCamera, float zoom);

    void SetParams(float directionDegrees, float curlRadius, float curlProgress);
    // Turns the sheet by the direction, cuts it into pieces with horizontal
    // top and bottom edges, tessellates each into rows one eye unit high and
    // bends the rows round the roll; then turns it back.
    int Build() override;

    // The pieces of the last build (bottom to top), for the tests.
    int PieceCount() const { return pieces; }
    // Height of the turned sheet, in eye units.
    float SheetHeight() const { return sheetHeight; }

    // Rows of one piece are capped so that a huge figure stays bounded.
    static constexpr int kMaxRows = 4096;

private:
    struct CPiece {
        CMeshVertex v0, v1, v2, v3; // bottom left, bottom right, top left, top right
    };
    std::vector<CPiece> Cut(const std::array<CMeshVertex, 4>& corners) const;
    void Tessellate(const CPiece& piece);
    void Curl(float lowest);

    float direction = 0;
    float radius = 5.0f;
    float progress = 0.5f;
    int pieces = 0;
    float sheetHeight = 0;
};

class CPageCurlEffect : public C3DFormEffect<CPageCurlParam> {
public:
    float radius = 20.0f;    // eye units
    float direction = 45.0f; // degrees
    // Kept in the stream; nothing reads them.
    float storedA = 68.0f;
    float storedB = 243.0f;
    int32_t storedInt = -1;
    int32_t lightOn = 0;
    std::array<CLightParams, 3> lights = DefaultEffectLights();

    CPageCurlEffect();
    int IsStayOnly() const override { return 0; }
    // Adds 1 and starts again at 0 past 100.
    void Step() override;
    // Radius, Direction, the three kept values, the light switch, the lights
    // (read from document version 38 on), then Degree.
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CFormMesh> CreateRenderer() override;

protected:
    void BeginDraw(int alpha) override;
};
