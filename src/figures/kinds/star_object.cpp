/*
 * Builds a star's outline from its parameters and stores those parameters ahead of the base figure
 * record. SetStarParams rebuilds the outline through BuildPath only on request, while loading
 * checks the values and does not call BuildPath.
 */
#include "figures/kinds/star_object.h"

#include "figures/kinds/curve_paths.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "foundation/raster/shape.h"

#include <cmath>
#include <string>

CStarObject::CStarObject() {
    typeName = "star";
}

CStarObject::CStarObject(const CBezierPath& path) : CCurverObject(path, 1) {
    typeName = "star";
}

void CStarObject::SetStarParams(float newRatio, int32_t edges, float newRoundness,
                                float newDirection, int rebuild) {
    ratio = newRatio;
    edgeCount = edges;
    roundness = newRoundness;
    direction = newDirection;
    // Without rebuild the new values are stored, but the old outline and render state stay as they
    // are.
    if (!rebuild)
        return;
    BuildPath();
    reRender = 1;
}

void CStarObject::BuildPath() {
    CBezierPath path;
    path.SetClosed(1);
    // The radius comes from the field, which SetStarParams does not change, so it must be set
    // before the build.
    path.SetRelativeNodes(BuildStarNodes(ratio, radius, edgeCount, roundness, direction));
    outline = std::make_unique<CShape>();
    outline->AddPath(path, path.IsClosed());
}

void CStarObject::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << point << radius << ratio << edgeCount << roundness << direction;
        CGraph::Serialize(ar);
        return;
    }
    ar >> point >> radius >> ratio;
    // Records before version 48 lack these three values; setting them first gives such stars five
    // edges, no rounding and direction 0.
    edgeCount = 5;
    roundness = 0.0f;
    direction = 0.0f;
    if (GetDocumentVersion() >= kStarParamsSince)
        ar >> edgeCount >> roundness >> direction;
    if (ar.IsOk()) {
        if (edgeCount < 1 || edgeCount > kMaxStarEdges) {
            // Kept for the message, as the field is reset to a usable count first.
            const int32_t found = edgeCount;
            edgeCount = 5;
            // The negated test also catches a NaN radius, for which a plain "greater than" would
            // be false.
            ar.Fail("star figure: edge count " + std::to_string(found) + " outside 1.." +
                    std::to_string(kMaxStarEdges));
        } else if (!(std::fabs(radius) <= kMaxStarRadius)) {
            ar.Fail("star figure: radius " + std::to_string(radius) + " exceeds " +
                    std::to_string(kMaxStarRadius));
        } else if (!std::isfinite(ratio) || !std::isfinite(roundness) ||
                   !std::isfinite(direction) || !std::isfinite(point.x) ||
                   !std::isfinite(point.y)) {
            ar.Fail("star figure: ratio, roundness, direction or point is not a number");
        }
    }
    CGraph::Serialize(ar);
}
