// The "star" figure: a star polygon with optional rounded points.
#pragma once

#include "figures/kinds/curver_object.h"

// Document version from which the record holds the edge count, roundness
// and direction.
constexpr uint16_t kStarParamsSince = 48;
// Largest outer radius a stored star may have, in pixels.
constexpr float kMaxStarRadius = 65536.0f;

class CStarObject : public CCurverObject {
public:
    CStarObject();
    // The path as the outline (line width 1); the creator sets the star's
    // parameters afterwards.
    explicit CStarObject(const CBezierPath& path);

    // With rebuild the outline is built again and the picture rendered
    // again.
    void SetStarParams(float ratio, int32_t edges, float roundness, float direction, int rebuild);
    // The outline from the parameters (curve_paths.h); no nodes for an edge
    // count outside 1..kMaxStarEdges.
    void BuildPath();

    // Two float32 point, float32 radius, float32 ratio, then int32 edge
    // count, float32 roundness, float32 direction (read from version 48 on),
    // then the figure's base record. An edge count outside
    // 1..kMaxStarEdges, a radius beyond kMaxStarRadius or a value that is
    // not a number fails the archive.
    void Serialize(CArchive& ar) override;

    float ratio = 1.0f; // inner radius factor
    float radius = 0.0f;
    int32_t edgeCount = 5;
    float roundness = 0.0f; // 0: straight edges
    float direction = 0.0f; // degrees
    CFPoint point{0, 0};    // stored with the star; the outline does not use it
};
