/*
 * Checks CBezierPath, its GetArcBounds helper and its archive format with GoogleTest, using small
 * shapes whose results can be worked out by hand. Nodes are either added through the class's own
 * methods or written straight into the public array; in the second case bounds stay stale until
 * RecomputeBounds or another updating call runs. The geometry tests build a path, change it and
 * compare anchors, handles and bounds. The archive tests go through Store, or assemble bytes with
 * the Append and PutNode helpers, and then load those bytes into a second path. Tests share no
 * state, so they can run in whatever order.
 */
#include "foundation/geometry/bezier_path.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "record_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Both handles sit on the anchor and both flags are zero, so a segment between two such nodes is a
// straight line.
CBezierNode Corner(float x, float y) {
    return CBezierNode{{x, y}, {x, y}, {x, y}, 0, 0};
}

// Drops handles and flags, so a comparison through this helper says nothing about them.
std::vector<CFPoint> Anchors(const CBezierPath& path) {
    std::vector<CFPoint> out;
    for (const CBezierNode& n : path.nodes)
        out.push_back(n.anchor);
    return out;
}

// The path is taken by non-const reference because the same Serialize also loads, and so may write
// to the object.
std::vector<uint8_t> Store(CBezierPath& path) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    path.Serialize(ar);
    EXPECT_TRUE(ar.IsOk());
    return file.Detach();
}

// Little-endian writers for hand-built streams.
void AppendInt32(std::vector<uint8_t>& b, int32_t v) {
    // memcpy keeps the host's byte order, so the expected streams are little-endian on a
    // little-endian machine.
    uint8_t raw[4];
    std::memcpy(raw, &v, 4);
    b.insert(b.end(), raw, raw + 4);
}
void AppendFloat32(std::vector<uint8_t>& b, float v) {
    uint8_t raw[4];
    std::memcpy(raw, &v, 4);
    b.insert(b.end(), raw, raw + 4);
}
// Mirrors one stored node record: smooth, then three points of two floats, then selected. That is
// 4 + 24 = 28 bytes, or 32 with the selected flag.
void PutNode(std::vector<uint8_t>& b, const CBezierNode& n, bool withSelected) {
    AppendInt32(b, n.smooth);
    // The order anchor, in handle, out handle is part of the format; swapping two entries would
    // make the expected bytes disagree with Serialize.
    for (const CFPoint* p : {&n.anchor, &n.inHandle, &n.outHandle}) {
        AppendFloat32(b, p->x);
        AppendFloat32(b, p->y);
    }
    if (withSelected)
        AppendInt32(b, n.selected);
}

TEST(BezierPath, StartsAsAnEmptyOpenFreePath) {
    const CBezierPath path;
    EXPECT_EQ(path.shapeType, kShapeFreePath);
    EXPECT_EQ(path.GetNodeCount(), 0);
    EXPECT_EQ(path.IsClosed(), 0);
    EXPECT_EQ(path.IsNodeMode(), 1);
    EXPECT_EQ(path.GetEditMode(), 0);
    // A current node of -1 means that no node is current, since 0 is already a valid index.
    EXPECT_EQ(path.currentNode, -1);
    EXPECT_EQ(path.rangeMin, -1000.0f);
    EXPECT_EQ(path.rangeMax, 1000.0f);
    // The extra parentheses keep the commas inside the braces from being read as separators
    // between macro arguments.
    EXPECT_EQ(path.bounds, (RECT{0, 0, 0, 0}));
    EXPECT_FALSE(path.clipRect.has_value());
    ASSERT_NE(path.transformHandles, nullptr);
    EXPECT_EQ(path.showNodeBoxes, 1);
}

// Each property is first moved away from its starting value, so that one Reset keeps can be told
// from one it restores. Node mode goes back to 1, while the closed flag, edit mode, shape type,
// range flag and clip rectangle survive.
TEST(BezierPath, ResetKeepsTypeFlagsRangesAndEditMode) {
    CBezierPath path;
    path.AddNode(1, 2);
    path.SetClosed(1);
    path.SetShapeType(kShapeArc);
    path.SetEditMode(2);
    path.SetNodeMode(0);
    path.rangeLimited = 1;
    path.currentNode = 0;
    path.origin = POINT{3, 4};
    path.SetClipRect(RECT{0, 0, 5, 5});
    path.Reset();
    EXPECT_EQ(path.GetNodeCount(), 0);
    EXPECT_EQ(path.IsNodeMode(), 1);
    EXPECT_EQ(path.currentNode, -1);
    EXPECT_EQ(path.origin, (POINT{0, 0}));
    EXPECT_EQ(path.bounds, (RECT{0, 0, 0, 0}));
    EXPECT_EQ(path.shapeType, kShapeArc);
    EXPECT_EQ(path.IsClosed(), 1);
    EXPECT_EQ(path.GetEditMode(), 2);
    EXPECT_EQ(path.rangeLimited, 1);
    EXPECT_TRUE(path.clipRect.has_value());
}

// A null rectangle stops CreateShape before it touches even the shape type. With a rectangle, a
// type that has no preset outline still replaces the type but leaves the nodes as they were.
TEST(BezierPath, CreateShapeWithoutRectangleChangesNothing) {
    CBezierPath path;
    path.AddNode(5, 5);
    path.CreateShape(kShapeRectangle, nullptr, 0);
    EXPECT_EQ(path.shapeType, kShapeFreePath);
    EXPECT_EQ(path.GetNodeCount(), 1);

    const RECT r{0, 0, 10, 10};
    path.SetShapeType(kShapeArc);
    path.CreateShape(kShapeFreePath, &r, 0);
    EXPECT_EQ(path.shapeType, kShapeFreePath);
    EXPECT_EQ(Anchors(path), std::vector<CFPoint>{CFPoint(5, 5)});
    // An unknown number is stored as it is, not rejected or mapped to a known type.
    path.CreateShape(-4, &r, 0);
    EXPECT_EQ(path.shapeType, -4);
    EXPECT_EQ(path.GetNodeCount(), 1);
}

TEST(BezierPath, PresetAnchors) {
    struct Case {
        int type;
        RECT rect;
        float a;
        std::vector<CFPoint> anchors;
    };
    // The bar is the line from (left, top) to (right, bottom), widened by the extra argument on
    // both sides: 2 around y = 0 gives y = 2 and y = -2. When both ends coincide there is no
    // direction to widen in, so the four corners fall on that one point. The other types listed
    // here pass 0.
    const Case cases[] = {
        // A reversed rectangle mirrors the shape.
        {kShapeRectangle, {100, 50, 0, 0}, 0, {{100, 50}, {0, 50}, {0, 0}, {100, 0}}},
        {kShapeTriangleRight, {0, 0, 40, 20}, 0, {{0, 0}, {0, 20}, {40, 10}}},
        {kShapeArrowLeft,
         {0, 0, 40, 20},
         0,
         {{0, 10}, {20, 20}, {20, 15}, {40, 15}, {40, 5}, {20, 5}, {20, 0}}},
        {kShapeArrowUp,
         {0, 0, 40, 20},
         0,
         {{20, 0}, {40, 10}, {30, 10}, {30, 20}, {10, 20}, {10, 10}, {0, 10}}},
        {kShapeBar, {0, 0, 10, 0}, 2, {{0, 2}, {0, -2}, {10, -2}, {10, 2}}},
        {kShapeBar, {7, 7, 7, 7}, 3, {{7, 7}, {7, 7}, {7, 7}, {7, 7}}},
        // The apex uses the integer middle: (-5 + 0) / 2 = -2.
        {kShapeArc, {-5, 0, 0, 10}, 0, {{-2, 0}, {0, 10}, {-5, 10}}},
        {kShapeEllipse, {0, 0, 48, 24}, 0, {{24, 0}, {48, 12}, {24, 24}, {0, 12}}},
    };
    for (const Case& c : cases) {
        CBezierPath path;
        path.CreateShape(c.type, &c.rect, c.a);
        EXPECT_EQ(path.shapeType, c.type);
        // Even a preset that outlines an area reports closed as 0; a caller that wants it closed
        // has to call SetClosed as well.
        EXPECT_EQ(path.IsClosed(), 0);
        // The assertion ends the test on a wrong count, which keeps the loop below from indexing
        // past the nodes.
        ASSERT_EQ(path.GetNodeCount(), int(c.anchors.size())) << c.type;
        for (size_t i = 0; i < c.anchors.size(); ++i) {
            EXPECT_NEAR(path.nodes[i].anchor.x, c.anchors[i].x, 1e-4) << c.type << " " << i;
            EXPECT_NEAR(path.nodes[i].anchor.y, c.anchors[i].y, 1e-4) << c.type << " " << i;
        }
    }
}

// The opposite arrow is a half turn about the centre (20, 10), so (x, y) becomes (40 - x, 20 - y)
// and the node order stays the same. The left arrow's tip (0, 10), for example, lands on (40, 10).
TEST(BezierPath, TurnedArrowsMirrorThroughTheCentre) {
    const RECT r{0, 0, 40, 20};
    for (int types : {0, 1}) {
        const int plain = types ? kShapeArrowUp : kShapeArrowLeft;
        CBezierPath a, b;
        a.CreateShape(plain, &r, 0);
        // Relies on each opposite arrow having the next shape number, so renumbering the constants
        // would break this test.
        b.CreateShape(plain + 1, &r, 0);
        ASSERT_EQ(a.GetNodeCount(), b.GetNodeCount());
        for (int i = 0; i < a.GetNodeCount(); ++i) {
            EXPECT_NEAR(b.nodes[i].anchor.x, 40 - a.nodes[i].anchor.x, 1e-4) << i;
            EXPECT_NEAR(b.nodes[i].anchor.y, 20 - a.nodes[i].anchor.y, 1e-4) << i;
        }
    }
}

TEST(BezierPath, RoundedRectangleAndEllipseHandles) {
    const RECT r{0, 0, 100, 60};
    CBezierPath round;
    round.CreateShape(kShapeRoundRect, &r, 10);
    ASSERT_EQ(round.GetNodeCount(), 8);
    // Each corner is one segment with handles r/2 from its ends, along the
    // edges; the straight edges keep their inner handles on the anchors.
    EXPECT_EQ(round.nodes[1].anchor, CFPoint(90, 0));
    EXPECT_EQ(round.nodes[1].inHandle, CFPoint(90, 0));
    EXPECT_EQ(round.nodes[1].outHandle, CFPoint(95, 0));
    EXPECT_EQ(round.nodes[2].inHandle, CFPoint(100, 5));
    // The top-left corner is the segment that wraps from the last node to the first, so its two
    // handles belong to node 7 and node 0.
    EXPECT_EQ(round.nodes[7].outHandle, CFPoint(0, 5));
    EXPECT_EQ(round.nodes[0].inHandle, CFPoint(5, 0));

    CBezierPath ellipse;
    ellipse.CreateShape(kShapeEllipse, &r, 0);
    // Handles 13/24 of the half axis (50 and 30) from their anchors.
    EXPECT_NEAR(ellipse.nodes[0].outHandle.x - 50, 50 * 13.0f / 24, 1e-3);
    // 50 x 13/24 is about 27.08, which puts the top node's handles near x = 22.92 and 77.08.
    // Vertically 30 x 13/24 = 16.25, giving 46.25 for node 1 and 13.75 for node 3.
    EXPECT_NEAR(50 - ellipse.nodes[0].inHandle.x, 50 * 13.0f / 24, 1e-3);
    EXPECT_NEAR(ellipse.nodes[1].outHandle.y - 30, 30 * 13.0f / 24, 1e-3);
    EXPECT_NEAR(ellipse.nodes[3].outHandle.y, 30 - 30 * 13.0f / 24, 1e-3);
}

TEST(BezierPath, BoundsTruncateAndWidenByTwo) {
    CBezierPath path;
    // Handles count towards the bounds as well as the anchor. Truncation goes towards zero: x runs
    // from -0.5, cut to 0, up to 20.99, cut to 20, and widening gives -2 and 22. In y, -5.2
    // becomes -5 and then -7; rounding down would have given -8.
    path.AddNode(10.9f, -3.7f, CFPoint(-0.5f, -5.2f), CFPoint(20.99f, 7.5f));
    EXPECT_EQ(path.bounds, (RECT{-2, -7, 22, 9}));
    path.AddNode(-30.2f, 1);
    EXPECT_EQ(path.bounds, (RECT{-32, -7, 22, 9}));
}

TEST(BezierPath, ReversedBoundsKeepTheirOrientation) {
    CBezierPath path;
    path.nodes = {Corner(0, 0), Corner(100, 50)};
    // Left greater than right marks the box as reversed, and RecomputeBounds takes the orientation
    // from these old values. Here 100 - 2 = 98 goes to the left and 0 + 2 = 2 to the right; y
    // works the same way with 48 and 2.
    path.bounds = RECT{10, 10, 0, 0};
    path.RecomputeBounds();
    // Left takes the maximum; widening a reversed box narrows it.
    EXPECT_EQ(path.bounds, (RECT{98, 48, 2, 2}));
}

TEST(BezierPath, ArcBoundsOrTheirFallback) {
    struct Case {
        CFPoint a, b, c;
        RECT want;
    };
    // The first case has centre (0, 0) and radius 10, and the circle's box is not widened. In the
    // last one the middle point rises only 5 over a half chord of 1000, so the radius is (1000 x
    // 1000 + 25) / 10, about 100000, and the control box is used instead.
    const Case cases[] = {
        {{0, -10}, {10, 0}, {0, 10}, {-10, -10, 10, 10}},
        // Collinear: no circle, so the control box widened by 2.
        {{0, 0}, {5, 5}, {10, 10}, {-2, -2, 12, 12}},
        // Radius above 1000.
        {{0, 0}, {1000, 5}, {2000, 0}, {-2, -2, 2002, 7}},
    };
    for (const Case& c : cases) {
        CBezierPath path;
        // The circle is considered because the type is the arc; the nodes alone do not say so.
        path.SetShapeType(kShapeArc);
        path.nodes = {Corner(c.a.x, c.a.y), Corner(c.b.x, c.b.y), Corner(c.c.x, c.c.y)};
        path.RecomputeBounds();
        EXPECT_EQ(path.bounds, c.want) << c.b.x;
    }
}

TEST(ArcBounds, CircleThroughThreePoints) {
    float radius = 0;
    CFPoint centre(0, 0);
    // Radius and centre are optional outputs; the calls further down leave them out.
    EXPECT_EQ(GetArcBounds(CFPoint(5, 0), CFPoint(0, 5), CFPoint(-5, 0), &radius, &centre),
              (RECT{-5, -5, 5, 5}));
    EXPECT_NEAR(radius, 5, 1e-5);
    EXPECT_NEAR(centre.x, 0, 1e-5);
    EXPECT_NEAR(centre.y, 0, 1e-5);
    // Centre (3.5, 3), radius 10.2: each is truncated before the square is
    // formed, so not (-6, -7, 13, 13).
    EXPECT_EQ(GetArcBounds(CFPoint(13.7f, 3), CFPoint(3.5f, 13.2f), CFPoint(-6.7f, 3)),
              (RECT{-7, -7, 13, 13}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(GetArcBounds(CFPoint(nan, 0), CFPoint(0, 5), CFPoint(-5, 0)), (RECT{0, 0, 0, 0}));
    // Two equal points do not fix a circle, and the answer is the same all-zero rectangle as for a
    // NaN coordinate.
    EXPECT_EQ(GetArcBounds(CFPoint(1, 1), CFPoint(1, 1), CFPoint(4, 0)), (RECT{0, 0, 0, 0}));
}

TEST(BezierPath, RelativeNodesDropTheOrigin) {
    CBezierPath path;
    path.nodes = {Corner(10, 20), Corner(30, 40)};
    path.origin = POINT{5, 5};
    path.currentNode = 1;
    CBezierNodeArray relative;
    // Reading subtracts the origin and leaves the path as it was. Writing the result back stores
    // the shifted points and clears the origin, so the pair moves the nodes for good: (10, 20)
    // ends up at (5, 15).
    path.GetRelativeNodes(relative);
    EXPECT_EQ(relative[0].anchor, CFPoint(5, 15));
    EXPECT_EQ(path.nodes[0].anchor, CFPoint(10, 20));
    path.SetRelativeNodes(relative);
    EXPECT_EQ(path.origin, (POINT{0, 0}));
    EXPECT_EQ(path.nodes[1].anchor, CFPoint(25, 35));
    EXPECT_EQ(path.currentNode, 1);
    EXPECT_EQ(path.bounds, (RECT{3, 13, 27, 37}));
    // A current node past the new count is dropped.
    path.SetRelativeNodes(CBezierNodeArray{Corner(1, 1)});
    EXPECT_EQ(path.currentNode, -1);
    // The path's own array may be passed in.
    path.SetRelativeNodes(path.nodes);
    // Clearing the stored array before reading the argument would leave no nodes here.
    EXPECT_EQ(path.GetNodeCount(), 1);
}

// Handles are absolute positions, not offsets from the anchor, so a move has to be applied to all
// three points. The scale works about (0, 0): (13, 2) becomes (26, 6), and the bounds follow from
// the scaled points, 20 - 2 = 18 on the left and 26 + 2 = 28 on the right.
TEST(BezierPath, OffsetAndTransformMoveEveryPoint) {
    CBezierPath path;
    path.AddNode(1, 2, CFPoint(0, 0), CFPoint(3, 3));
    path.OffsetNodes(POINT{10, -1});
    EXPECT_EQ(path.nodes[0].anchor, CFPoint(11, 1));
    EXPECT_EQ(path.nodes[0].inHandle, CFPoint(10, -1));
    EXPECT_EQ(path.nodes[0].outHandle, CFPoint(13, 2));
    CMatrix3 m;
    m.SetScale(CFPoint(2, 3));
    path.Transform(m);
    EXPECT_EQ(path.nodes[0].outHandle, CFPoint(26, 6));
    EXPECT_EQ(path.bounds, (RECT{18, -5, 28, 8}));
}

TEST(BezierPath, ResizeByHandleScalesAboutTheOppositeSide) {
    CBezierPath path;
    path.nodes = {Corner(2, 2), Corner(12, 22)}; // bounds (0, 0, 14, 24)
    path.RecomputeBounds();
    ASSERT_EQ(path.bounds, (RECT{0, 0, 14, 24}));
    // The ratio comes from the widened bounds, not from the span of the nodes: 28 / 14 and 48 / 24
    // are both 2. With the left and top edges fixed at 0, the anchor (12, 22) goes to (24, 44).
    path.ResizeByHandle(5, 28, 48); // bottom-right corner: both axes double
    EXPECT_EQ(path.nodes[0].anchor, CFPoint(4, 4));
    EXPECT_EQ(path.nodes[1].anchor, CFPoint(24, 44));

    CBezierPath other;
    other.nodes = {Corner(2, 2), Corner(12, 22)};
    other.RecomputeBounds();
    other.ResizeByHandle(8, 7, 99); // left edge to 7: x about 14, y untouched
    // The width shrinks from 14 to 7, a ratio of 0.5 about the fixed right edge at 14. The node
    // was 12 away from that edge and ends 6 away, at 8.
    EXPECT_NEAR(other.nodes[0].anchor.x, 14 - 0.5f * 12, 1e-5);
    EXPECT_EQ(other.nodes[0].anchor.y, 2);
}

TEST(BezierPath, ResizeOntoTheOppositeEdgeScalesNothing) {
    CBezierPath path;
    path.nodes = {Corner(2, 2), Corner(12, 22)};
    path.RecomputeBounds();
    const CBezierNodeArray before = path.nodes;
    // Scaling to no width would put all nodes on one x, and no later resize could pull them apart
    // again.
    path.ResizeByHandle(4, 0, 0); // right edge onto the left one: goes to -1
    EXPECT_EQ(path.nodes[0].anchor, before[0].anchor);
    EXPECT_EQ(path.nodes[1].anchor, before[1].anchor);
    // The crossed box stays reversed.
    EXPECT_GT(path.bounds.left, path.bounds.right);

    // A box of no width has no ratio to scale by.
    CBezierPath thin;
    thin.nodes = {Corner(5, 0), Corner(5, 10)};
    // Set by hand, because RecomputeBounds would widen this box to 3..7. Dividing by its width of
    // 0 would give an infinite ratio, and multiplying that by the node's distance of 0 gives NaN.
    thin.bounds = RECT{5, 0, 5, 10};
    thin.ResizeByHandle(4, 9, 0);
    EXPECT_EQ(thin.nodes[0].anchor, CFPoint(5, 0));
    EXPECT_TRUE(std::isfinite(thin.nodes[1].anchor.x));
}

TEST(BezierPath, InterpolatesNodeWise) {
    CBezierPath a, b, path;
    a.nodes = {Corner(0, 0), Corner(10, 0)};
    b.nodes = {Corner(10, 20), Corner(30, 40)};
    b.origin = POINT{10, 20};
    path.Copy(a);
    path.nodes[1].selected = 1;
    // The key's origin is taken off before blending: b's second node (30, 40) counts as (20, 20),
    // and halfway from (10, 0) that is (15, 10). The selected flag is the path's own and stays.
    path.InterpolateFrom(a, b, 0.5f);
    EXPECT_EQ(path.nodes[0].anchor, CFPoint(0, 0));
    EXPECT_EQ(path.nodes[1].anchor, CFPoint(15, 10));
    EXPECT_EQ(path.nodes[1].outHandle, CFPoint(15, 10));
    EXPECT_EQ(path.nodes[1].selected, 1);

    CBezierPath three;
    three.nodes = {Corner(1, 1), Corner(2, 2), Corner(3, 3)};
    // The keys have two and three nodes, so nothing is blended; otherwise the first node would
    // have moved to (0.5, 0.5).
    three.InterpolateFrom(a, three, 0.5f);
    EXPECT_EQ(three.nodes[0].anchor, CFPoint(1, 1));
    // More nodes than the keys: the extra one has nothing to blend.
    CBezierPath longer;
    longer.nodes = {Corner(1, 1), Corner(2, 2), Corner(3, 3)};
    longer.InterpolateFrom(a, a, 0.5f);
    EXPECT_EQ(longer.nodes[1].anchor, CFPoint(10, 0));
    EXPECT_EQ(longer.nodes[2].anchor, CFPoint(3, 3));
}

TEST(BezierPath, FlattenOpenPathSkipsTheClosingSegment) {
    CBezierPath path;
    std::vector<CFPoint> out;
    path.FlattenOpenPath(out);
    EXPECT_TRUE(out.empty());
    path.AddNode(4, 4);
    path.FlattenOpenPath(out);
    EXPECT_EQ(out, std::vector<CFPoint>{CFPoint(4, 4)});
    out.clear();
    path.nodes = {Corner(0, 0), Corner(10, 0), Corner(10, 10)};
    path.SetClosed(1);
    // Two straight segments give a midpoint and an end point each after the start, five points in
    // all. The segment back to the start would have added (5, 5), but it is left out even though
    // the closed flag is set.
    path.FlattenOpenPath(out);
    const std::vector<CFPoint> want = {{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}};
    EXPECT_EQ(out, want);
}

TEST(BezierPath, CopyTakesEverythingButTheHandles) {
    CBezierPath a;
    a.nodes = {Corner(1, 2)};
    a.RecomputeBounds();
    a.currentNode = 0;
    a.nodeMode = 0;
    a.editMode = 2;
    a.origin = POINT{3, 4};
    a.shapeType = kShapeMotionPath;
    a.closed = 1;
    a.ownerFlag = 9;
    a.rangeLimited = 1;
    a.rangeMin = -5;
    a.rangeMax = 5;
    a.showNodeBoxes = 0;
    a.segmentTimes = {CSegmentTiming{{1, 2, 3, 4}, 7}};
    a.transformHandles->angle = 30;

    CBezierPath b;
    b.SetClipRect(RECT{1, 1, 2, 2});
    // The source has no clip rectangle yet, and copying from it does not clear the one b holds. A
    // source that has one replaces it, as the second copy shows.
    b.Copy(a);
    EXPECT_FALSE(b == a); // b kept its own clip rectangle
    EXPECT_EQ(b.clipRect, (std::optional<RECT>(RECT{1, 1, 2, 2})));
    b.clipRect.reset();
    EXPECT_TRUE(b == a);
    EXPECT_EQ(b.showNodeBoxes, 0);
    // The angle of 30 stays with a, yet the two paths compared equal above, so equality does not
    // look at the transform handles.
    EXPECT_EQ(b.transformHandles->angle, 0);
    a.SetClipRect(RECT{0, 0, 9, 9});
    b.Copy(a);
    EXPECT_TRUE(b == a);
    // Copying a path onto itself must not empty it on the way.
    b.Copy(b);
    EXPECT_TRUE(b == a);
}

TEST(BezierPath, EqualityCases) {
    CBezierPath a, b;
    a.nodes = b.nodes = {Corner(1, 1), Corner(2, 2)};
    EXPECT_TRUE(a == b);
    b.nodes[1].selected = 1;
    EXPECT_FALSE(a == b);
    b.nodes[1].selected = 0;
    // Timing lists and ranges count only on range-limited paths.
    b.segmentTimes = {CSegmentTiming{{0, 0, 0, 0}, 3}};
    b.rangeMax = 7;
    EXPECT_TRUE(a == b);
    a.rangeLimited = b.rangeLimited = 1;
    EXPECT_FALSE(a == b);
    // Equality now needs both the lists and the ranges to agree; a still has its starting maximum
    // of 1000 against 7.
    a.segmentTimes = b.segmentTimes;
    a.rangeMax = 7;
    EXPECT_TRUE(a == b);
    a.segmentTimes[0].values[2] = 0.5f;
    EXPECT_FALSE(a == b);
}

TEST(BezierPath, EditModeThreeFitsTheTransformBox) {
    CBezierPath path;
    path.nodes = {Corner(10, 20), Corner(50, 80)};
    path.RecomputeBounds();
    path.transformHandles->angle = 12;
    // Entering mode 3 takes the bounds (8, 18, 52, 82) and puts the box 8 further out on each
    // side, which gives (0, 10, 60, 90). The old angle is dropped because the new box is upright.
    path.SetEditMode(3);
    const CFRect& r = path.transformHandles->rect;
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.right, 60);
    EXPECT_EQ(r.bottom, 90);
    EXPECT_EQ(path.transformHandles->angle, 0);
    path.transformHandles->rect.SetRect(0, 0, 1, 1);
    // The fit belongs to the change of mode; repeating it here would throw away a box that has
    // been adjusted since.
    path.SetEditMode(3); // already in mode 3: the box stays
    EXPECT_EQ(path.transformHandles->rect.right, 1);
}

TEST(BezierPathArchive, StoresTwentyPlusThirtyTwoBytesANode) {
    CBezierPath path;
    path.SetShapeType(kShapeEllipse);
    path.nodes = {CBezierNode{{1.5f, -2}, {0.25f, 3}, {4, 5}, 1, 0},
                  CBezierNode{{6, 7}, {8, 9}, {10, 11}, 0, 1}};
    // The 70000 does not fit in 16 bits, so a narrower origin field would show up in the bytes.
    path.origin = POINT{-3, 70000};
    path.SetClosed(1);
    std::vector<uint8_t> want;
    // The number 9 is kShapeEllipse as stored. Writing the literal ties the test to the stored
    // number, so renumbering the constant fails here.
    AppendInt32(want, 9);
    AppendInt32(want, 2);
    PutNode(want, path.nodes[0], true);
    PutNode(want, path.nodes[1], true);
    AppendInt32(want, -3);
    AppendInt32(want, 70000);
    AppendInt32(want, 1);
    EXPECT_EQ(Store(path), want);

    for (int n : {0, 1, 3, 17}) {
        CBezierPath p;
        for (int i = 0; i < n; ++i)
            p.AddNode(float(i), float(-i));
        // The fixed 20 bytes are the type and the count in front, and the two origin coordinates
        // and the closed flag behind, four bytes each.
        EXPECT_EQ(Store(p).size(), size_t(20 + 32 * n)) << n;
    }
}

TEST(BezierPathArchive, RoundTripIsByteExact) {
    CBezierPath path;
    const RECT r{-20, 5, 80, 60};
    path.CreateShape(kShapeRoundRect, &r, 7.25f);
    path.nodes[2].selected = 1;
    path.nodes[3].smooth = 1;
    path.origin = POINT{12, -9};
    path.SetClosed(1);
    const std::vector<uint8_t> bytes = Store(path);

    CBezierPath back;
    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    back.Serialize(ar);
    ASSERT_TRUE(ar.IsOk());
    EXPECT_EQ(ar.BytesLeft(), 0u);
    EXPECT_TRUE(back == path);
    // Comparing bytes as well catches stored fields that the equality operator might pass over.
    EXPECT_EQ(Store(back), bytes);
}

TEST(BezierPathArchive, OldDocumentsHaveNoSelectedFlags) {
    const CBezierNode a{{1, 2}, {3, 4}, {5, 6}, 1, 1};
    std::vector<uint8_t> bytes;
    AppendInt32(bytes, 10);
    AppendInt32(bytes, 2);
    PutNode(bytes, a, false);
    PutNode(bytes, a, false);
    AppendInt32(bytes, 0);
    AppendInt32(bytes, 0);
    AppendInt32(bytes, 0);
    ASSERT_EQ(bytes.size(), 20u + 2 * 28);

    // The stream carries no version itself, so the reader learns the 28-byte record size from this
    // scope, which has to stay alive until Serialize returns.
    CDocumentVersionScope version(56);
    CBezierPath path;
    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    path.Serialize(ar);
    ASSERT_TRUE(ar.IsOk());
    ASSERT_EQ(path.GetNodeCount(), 2);
    EXPECT_EQ(path.nodes[1].anchor, CFPoint(1, 2));
    EXPECT_EQ(path.nodes[1].smooth, 1);
    // The source node was selected, but the old record has no room for that, so the flag loads as
    // 0. Bounds are not in the stream either and are rebuilt from the points: x from 1 to 5
    // becomes -1 to 7.
    EXPECT_EQ(path.nodes[1].selected, 0);
    EXPECT_EQ(path.bounds, (RECT{-1, 0, 7, 8}));
}

TEST(BezierPathArchive, HostileStreamsFailCleanly) {
    CBezierPath good;
    good.nodes = {Corner(1, 1), Corner(2, 2), Corner(3, 3)};
    const std::vector<uint8_t> full = Store(good);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool keepsPath; // the count check refuses before anything changes
    };
    std::vector<Case> cases;
    auto header = [](int32_t count) {
        std::vector<uint8_t> b;
        AppendInt32(b, 0);
        AppendInt32(b, count);
        return b;
    };
    cases.push_back({"negative count", header(-1), true});
    cases.push_back({"huge count", header(0x7FFFFFFF), true});
    // The stream claims four records, 128 bytes, but only 108 follow the count: three records and
    // the trailer.
    std::vector<uint8_t> overlong = header(4);
    overlong.insert(overlong.end(), full.begin() + 8, full.end());
    cases.push_back({"count past the data", overlong, true});
    cases.push_back({"cut in a record", {full.begin(), full.begin() + 8 + 40}, true});
    // After the count 103 bytes remain, enough for the three records of 96, so loading gets past
    // the count check and fails in the trailer. By then the path may have changed, and its
    // contents are not compared.
    cases.push_back({"cut in the trailer", {full.begin(), full.end() - 5}, false});
    cases.push_back({"empty", {}, true});

    for (const Case& c : cases) {
        CBezierPath path;
        path.nodes = {Corner(9, 9)};
        // The streams carry a different type, so writing it to the path before the count is
        // accepted would be noticed.
        path.shapeType = kShapeBar;
        CMemFile in(c.bytes);
        CArchive ar(&in, CArchive::load);
        path.Serialize(ar);
        EXPECT_TRUE(ar.IsBad()) << c.name;
        EXPECT_FALSE(ar.Error().empty()) << c.name;
        if (c.keepsPath) {
            EXPECT_EQ(path.shapeType, kShapeBar) << c.name;
            EXPECT_EQ(Anchors(path), std::vector<CFPoint>{CFPoint(9, 9)}) << c.name;
        }
    }
}

TEST(BezierPathArchive, LoadingKeepsTheEditorStateValid) {
    CBezierPath small;
    small.nodes = {Corner(1, 1)};
    const std::vector<uint8_t> bytes = Store(small);
    CBezierPath path;
    path.nodes = {Corner(0, 0), Corner(1, 1), Corner(2, 2)};
    path.currentNode = 2;
    path.editMode = 2;
    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    path.Serialize(ar);
    ASSERT_TRUE(ar.IsOk());
    // Index 2 does not exist once a single node is loaded, so the current node is dropped. The
    // edit mode is not stored and keeps its value.
    EXPECT_EQ(path.currentNode, -1);
    EXPECT_EQ(path.editMode, 2);
}

} // namespace
