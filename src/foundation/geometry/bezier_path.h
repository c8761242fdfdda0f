// The editable cubic Bezier path of the whole program: figure outlines, mask
// and motion paths, text baselines, the pen tools' paths. It holds the nodes,
// the closed flag, the preset that built it, an integer bounding box and the
// state the interactive editor keeps with it.
#pragma once

#include "foundation/geometry/bezier_node.h"
#include "foundation/geometry/matrix.h"
#include "foundation/geometry/transform_handles.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CArchive;

// Per-key timing of a motion path.
struct CSegmentTiming {
    float values[4];
    int32_t frames; // frames from this node's key to the next node's
};

// Values of CBezierPath::shapeType.
enum : int32_t {
    kShapeRectangle = 0,
    kShapeTriangleRight = 1,
    kShapeArrowLeft = 2,
    kShapeArrowRight = 3,
    kShapeArrowUp = 4,
    kShapeArrowDown = 5,
    kShapeRoundRect = 6,
    kShapeBar = 7,
    kShapeArc = 8,
    kShapeEllipse = 9,
    kShapeFreePath = 10,
    kShapeMotionPath = 11,
    kShapeMotionPathEdit = 12,
};

// Bounding square of the circle through three points; the empty rectangle
// when they are collinear (or coincide) or the radius exceeds 1000. radius
// and centre are written when given and a circle exists.
RECT GetArcBounds(const CFPoint& p0, const CFPoint& p1, const CFPoint& p2, float* radius = nullptr,
                  CFPoint* centre = nullptr);

class CBezierPath {
public:
    CBezierPath();
    virtual ~CBezierPath();
    CBezierPath(const CBezierPath&) = delete;
    CBezierPath& operator=(const CBezierPath&) = delete;

    // Empties the nodes and returns to node mode with no current node and no
    // origin; type, closed flag, ranges, timing list, edit mode and clip
    // rectangle stay.
    virtual void Reset();

    // Handles default to the anchor.
    void AddNode(float x, float y);
    void AddNode(float x, float y, const CFPoint& inHandle, const CFPoint& outHandle);
    int GetNodeCount() const { return int(nodes.size()); }
    void SetShapeType(int type) { shapeType = type; }
    void SetClosed(int flag) { closed = flag; }
    int IsClosed() const { return closed; }
    void SetNodeMode(int mode) { nodeMode = mode; }
    int IsNodeMode() const { return nodeMode; }
    // Entering mode 3 (free transform) fits the transform box to the path.
    void SetEditMode(int mode);
    int GetEditMode() const { return editMode; }
    void SetClipRect(const RECT& r) { clipRect = r; }
    void SetSegmentTimes(const std::vector<CSegmentTiming>& times) { segmentTimes = times; }

    // Replaces the nodes by a copy of in (origin back to 0, 0), keeping the
    // current node when it still exists.
    void SetRelativeNodes(const CBezierNodeArray& in);
    // The nodes minus the origin.
    void GetRelativeNodes(CBezierNodeArray& out) const;

    // Builds preset type 0..9 in the rectangle, which is taken as it is (a
    // reversed rectangle mirrors the shape); a is the corner radius of the
    // rounded rectangle and the half width of the bar. Other types only
    // store the type. The closed flag is the caller's to set.
    void CreateShape(int type, const RECT* rect, float a);
    // Integer box of every anchor and handle widened by 2, keeping the
    // previous box's orientation; the circle's square for a three-node arc.
    void RecomputeBounds();
    // The bounds normalised and widened by 8.
    RECT GetInflatedBounds() const;
    void OffsetNodes(int dx, int dy);
    void OffsetNodes(const POINT& delta) { OffsetNodes(delta.x, delta.y); }
    void Transform(const CMatrix3& m);
    // Drags bound handle 1..8 (clockwise from the top-left corner; other
    // numbers act as 1) to (x, y), scaling the nodes about the opposite side.
    void ResizeByHandle(int handle, int x, int y);
    // Node-wise blend of a and b (taken relative to their origins); nothing
    // changes when their node counts differ. Flags, bounds and origin stay.
    void InterpolateFrom(const CBezierPath& a, const CBezierPath& b, float t);
    // Appends a polyline of the open path: every segment but the closing one.
    void FlattenOpenPath(std::vector<CFPoint>& out) const;

    // Copies everything but the transform handles; this path keeps its clip
    // rectangle when other has none.
    void Copy(const CBezierPath& other);
    bool operator==(const CBezierPath& other) const;

    // 20 + 32 n bytes: type, node count, n records (smooth, anchor,
    // inHandle, outHandle, selected), origin x and y, closed flag.
    void Serialize(CArchive& ar);

    int32_t shapeType = kShapeFreePath;
    CBezierNodeArray nodes;
    POINT origin{0, 0};
    int32_t closed = 0;
    int32_t ownerFlag = 0; // the owner's; copied and compared only
    float rangeMin = -1000.0f;
    float rangeMax = 1000.0f;
    int32_t rangeLimited = 0; // a timing curve: vertical moves within the range
    std::vector<CSegmentTiming> segmentTimes;
    std::optional<RECT> clipRect;
    RECT bounds{0, 0, 0, 0};
    int32_t currentNode = -1;
    int32_t nodeMode = 1; // 0: box mode, the eight bound handles
    int32_t editMode = 0; // 3: free transform
    std::unique_ptr<CTransformHandles> transformHandles;
    int32_t showNodeBoxes = 1;
};
