/*
 * Tests the figures drawn from curves: free paths, ellipses and stars. One group builds figures
 * directly and checks the outline, transform, decorations and tweened values that result. The
 * other group writes records by hand, a figure's own fields first and the shared base record after
 * them, and loads them at chosen document versions to check defaults for absent fields and the
 * refusal of damaged ones. The tests run on a CTestScene that stands in for the program's scene,
 * so brushes and current decorations come from what a test puts there.
 */
#include "archive_bytes.h"
#include "effects/core/no_effect.h"
#include "figure_test_support.h"
#include "figures/animation/timeline_item.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/kinds/curve_paths.h"
#include "figures/kinds/curver_object.h"
#include "figures/kinds/elipse_object.h"
#include "figures/kinds/star_object.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/io/doc_version.h"
#include "foundation/raster/shape.h"
#include "paint/paint_brush.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The scene member installs itself as the scene services before SetUp runs and restores the
// earlier ones when the fixture goes. Each test gets a new fixture, so nothing set on the scene
// carries over.
class CurveFigures : public ::testing::Test {
protected:
    void SetUp() override { RegisterNoEffectPlaceholders(); }

    CTestScene scene;
};

// Three nodes, open unless closed is set.
struct COpenPath : CBezierPath {
    explicit COpenPath(int closed = 0) {
        AddNode(0, 0);
        AddNode(50, 20);
        AddNode(90, 0);
        SetClosed(closed);
    }
};

double Radius(const CFPoint& p) {
    return std::hypot(double(p.x), double(p.y));
}

TEST_F(CurveFigures, AnOpenPathIsDrawnWithTheBrushToolsBrush) {
    CPaintBrush toolBrush;
    toolBrush.spacing = 55.0f;
    toolBrush.size = 40.0f;
    // The scene holds plain pointers to these locals, so they must stay alive while figures are
    // constructed from it.
    scene.brushToolBrush = &toolBrush;
    CAdronList current;
    current.decorations.push_back(std::make_unique<CFaceAdron>());
    current.decorations.push_back(std::make_unique<CShadowAdron>());
    scene.currentAdrons = &current;

    CCurverObject open(COpenPath(), 4);
    EXPECT_EQ(open.GetTypeName(), "Curver");
    EXPECT_EQ(open.GetLineWidth(), 4);
    EXPECT_EQ(open.IsClosed(), 0);
    // The two current decorations are passed over for an open path: it gets a single brush
    // decoration instead.
    ASSERT_EQ(open.decorations->decorations.size(), 1u);
    const auto* brush = dynamic_cast<const CBrushAdron*>(open.decorations->decorations[0].get());
    ASSERT_NE(brush, nullptr);
    // The size comes from the line width of 4 and not from the tool brush's 40, while the spacing
    // of 55 is the tool brush's.
    EXPECT_EQ(brush->brush.size, 4.0f);
    EXPECT_EQ(brush->brush.spacing, 55.0f);

    CCurverObject closed(COpenPath(1), 4);
    EXPECT_EQ(closed.IsClosed(), 1);
    // A closed path ignores the width of 4 passed in, and takes the scene's current decorations,
    // face and shadow.
    EXPECT_EQ(closed.GetLineWidth(), 1);
    ASSERT_EQ(closed.decorations->decorations.size(), 2u);
    EXPECT_EQ(closed.decorations->decorations[1]->kind, CAdron::kShadow);
}

TEST_F(CurveFigures, CentringMovesTheOutlineOntoTheOrigin) {
    // Nodes whose widened bounds are (10, 20, 31, 41).
    CBezierPath path;
    path.AddNode(12, 22);
    path.AddNode(29, 22);
    path.AddNode(29, 39);
    path.SetClosed(1);
    CCurverObject figure(path, 1);
    figure.GetTransform().pivot = CFPoint(5, 5);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    ASSERT_EQ(figure.outline->CalcBounds(), (RECT{10, 20, 31, 41}));
    figure.CenterPath();
    // The centre is halved in whole numbers: (10 + 31) / 2 = 20 and (20 + 41) / 2 = 30, so the
    // node at (12, 22) moves to (-8, -8).
    EXPECT_EQ(figure.outline->contours[0]->nodes[0].anchor, CFPoint(-8, -8));
    EXPECT_EQ(figure.outline->contours[0]->nodes[2].anchor, CFPoint(9, 9));
    // The position takes up the offset removed from the nodes, and the pivot of (5, 5) is dropped.
    EXPECT_EQ(figure.GetTransform().position, CFPoint(20, 30));
    EXPECT_EQ(figure.GetTransform().pivot, CFPoint(0, 0));
}

TEST_F(CurveFigures, OutlinePathAndClosedFlag) {
    CCurverObject figure(COpenPath(), 2);
    figure.SetClosed(1);
    EXPECT_EQ(figure.IsClosed(), 1);
    CBezierPath square;
    square.CreateShape(kShapeRectangle, nullptr, 0);
    for (float x : {0.0f, 10.0f})
        square.AddNode(x, x);
    figure.SetOutlinePath(square);
    // The new path replaces the three-node contour; it is not added as a second one.
    ASSERT_EQ(figure.outline->contours.size(), 1u);
    EXPECT_EQ(figure.outline->contours[0]->closed, 1);
    EXPECT_EQ(figure.outline->contours[0]->nodes.size(), 2u);
    // The mask path is the base's: the outline stays.
    figure.SetPath(COpenPath());
    EXPECT_EQ(figure.outline->contours[0]->nodes.size(), 2u);
    EXPECT_EQ(figure.GetObjectAttr().maskPath.GetNodeCount(), 3);
}

TEST_F(CurveFigures, PostLoadNeedsAnOutline) {
    CCurverObject figure;
    // Clears the modified mark first, so that the 1 seen after PostLoad must come from PostLoad.
    figure.UpdateTexture(scene.Request());
    ASSERT_EQ(figure.IsModified(), 0);
    EXPECT_EQ(figure.PostLoad(), 1);
    EXPECT_EQ(figure.IsModified(), 1);
    EXPECT_NE(figure.GetTimelineItem(), nullptr);
    // Dropping the owned objects takes the outline away, which PostLoad answers with 0.
    figure.ReleaseOwned();
    EXPECT_EQ(figure.PostLoad(), 0);
}

TEST_F(CurveFigures, EllipseFromARectangleKeepsItsSizeAndMakesItsRow) {
    CElipseObject ellipse;
    EXPECT_EQ(ellipse.GetTypeName(), "Elipse");
    const RECT rect{10, 10, 110, 70};
    ellipse.RebuildPath(&rect);
    // The sizes are the rectangle's extents, 110 - 10 = 100 and 70 - 10 = 60; its corner at (10,
    // 10) does not shift the outline.
    EXPECT_EQ(ellipse.width, 100);
    EXPECT_EQ(ellipse.height, 60);
    const CShape* outline = ellipse.outline.get();
    ASSERT_EQ(outline->contours.size(), 1u);
    EXPECT_EQ(outline->contours[0]->closed, 1);
    for (const CBezierNode& n : outline->contours[0]->nodes) {
        // The ellipse equation with centre (50, 30) and half sizes 50 and 30 gives 1 for a point
        // on the curve.
        const double e =
            std::pow((n.anchor.x - 50) / 50.0, 2) + std::pow((n.anchor.y - 30) / 30.0, 2);
        EXPECT_NEAR(e, 1.0, 1e-3);
    }
    EXPECT_EQ(ellipse.GetTimelineItem()->label, "Elipse");
    // A quarter pie ends in the centre; the square flag draws a circle.
    ellipse.endAngle = 90;
    ellipse.arcFlag = 1;
    // With no rectangle the stored 100 x 60 stays, and the outline is built again from the changed
    // angles and flags.
    ellipse.RebuildPath(nullptr);
    EXPECT_EQ(ellipse.outline->contours[0]->nodes.back().anchor, CFPoint(50, 30));
    ellipse.endAngle = 360;
    ellipse.arcFlag = 0;
    ellipse.squareFlag = 1;
    ellipse.RebuildPath(nullptr);
    // The circle's diameter is the mean of the two sides, (100 + 60) / 2 = 80, hence centre (40,
    // 40) and radius 40.
    for (const CBezierNode& n : ellipse.outline->contours[0]->nodes)
        EXPECT_NEAR(Radius(n.anchor - CFPoint(40, 40)), 40.0, 1e-2);
}

TEST_F(CurveFigures, EllipsePositionPutsThePivotOnTheOrigin) {
    CElipseObject ellipse;
    ellipse.GetTransform().pivot = CFPoint(3, 3);
    ellipse.SetPosition(CFPoint(70, 80));
    EXPECT_EQ(ellipse.GetTransform().position, CFPoint(70, 80));
    // The pivot of (3, 3) is cleared, not subtracted from the new position.
    EXPECT_EQ(ellipse.GetTransform().pivot, CFPoint(0, 0));
}

std::unique_ptr<CElipseObject> MakeEllipse(int w, int h, float start, float end) {
    auto e = std::make_unique<CElipseObject>();
    // The angles must be set before RebuildPath, which builds the outline from them.
    e->startAngle = start;
    e->endAngle = end;
    const RECT r{0, 0, w, h};
    e->RebuildPath(&r);
    return e;
}

TEST_F(CurveFigures, EllipseTweenBlendsAnglesAndSizes) {
    auto from = MakeEllipse(100, 40, 0, 360);
    auto to = MakeEllipse(51, 81, 90, 180);
    from->squareFlag = 1;
    CElipseObject tween;
    tween.squareFlag = 1;
    tween.Tween(*from, *to, 0.5f, 4);
    // Halfway between 0 and 90 is 45, and between 360 and 180 is 270.
    EXPECT_EQ(tween.startAngle, 45.0f);
    EXPECT_EQ(tween.endAngle, 270.0f);
    // trunc(0.5 x 100) + trunc(0.5 x 51), trunc(0.5 x 40) + trunc(0.5 x 81)
    EXPECT_EQ(tween.width, 75);
    EXPECT_EQ(tween.height, 60);
    // The last argument of Tween is the frame: the result covers one frame, from 4 to 5.
    EXPECT_EQ(tween.GetStartFrame(), 4);
    EXPECT_EQ(tween.GetEndFrame(), 5);
    // The outline is the ellipse of the blended size, not a circle.
    const auto& nodes = tween.outline->contours[0]->nodes;
    // Without this check an empty outline would pass, as the loop below would have nothing to
    // test.
    ASSERT_FALSE(nodes.empty());
    for (size_t i = 0; i < nodes.size(); ++i) {
        const CFPoint& a = nodes[i].anchor;
        // Half of the width 75 is truncated to 37, which serves as both the centre and the half
        // size in x.
        const double e = std::pow((a.x - 37) / 37.0, 2) + std::pow((a.y - 30) / 30.0, 2);
        EXPECT_NEAR(e, 1.0, 1e-3) << i;
    }
    // Between other kinds only the figure's attributes blend.
    CStarObject star;
    CElipseObject plain;
    plain.Tween(*from, star, 0.5f, 2);
    // Half of the width 100 would have shown as 50 had the sizes blended; 0 is the width of an
    // ellipse never given a size.
    EXPECT_EQ(plain.width, 0);
    EXPECT_EQ(plain.startAngle, 0.0f);
}

TEST_F(CurveFigures, EllipseAndStarRecordsRoundTripByteForByte) {
    auto ellipse = MakeEllipse(64, 48, 30, 300);
    ellipse->arcFlag = 1;
    ellipse->squareFlag = 1;
    CStarObject star;
    star.radius = 50;
    star.point = CFPoint(7, 8);
    // The radius must be set before this call, because the final 1 rebuilds the outline at once.
    star.SetStarParams(0.6f, 7, 0.3f, 15.0f, 1);
    for (CGraph* figure : {static_cast<CGraph*>(ellipse.get()), static_cast<CGraph*>(&star)}) {
        const std::vector<uint8_t> bytes = StoreRecord(*figure);
        std::unique_ptr<CGraph> copy;
        // A record has to be read by the class that wrote it, since the ellipse and the star put
        // different fields ahead of the base record.
        if (figure == &star)
            copy = std::make_unique<CStarObject>();
        else
            copy = std::make_unique<CElipseObject>();
        ASSERT_TRUE(LoadRecord(*copy, bytes)) << figure->GetTypeName();
        EXPECT_EQ(StoreRecord(*copy), bytes) << figure->GetTypeName();
    }
    // Equal bytes alone would not reveal a field left out of both storing and loading, so some
    // values are checked directly.
    CElipseObject e2;
    ASSERT_TRUE(LoadRecord(e2, StoreRecord(*ellipse)));
    EXPECT_EQ(e2.startAngle, 30.0f);
    EXPECT_EQ(e2.squareFlag, 1);
    EXPECT_EQ(e2.height, 48);
    CStarObject s2;
    ASSERT_TRUE(LoadRecord(s2, StoreRecord(star)));
    EXPECT_EQ(s2.edgeCount, 7);
    EXPECT_EQ(s2.direction, 15.0f);
    EXPECT_EQ(s2.point, CFPoint(7, 8));
    // Seven points give 14 nodes, two for each point.
    EXPECT_EQ(s2.outline->contours[0]->nodes.size(), 14u);
}

// A base record of the given version with a one-contour outline of the
// nodes, no effects, no decorations and no keys.
void WriteBaseRecord(CRecordWriter& w, uint16_t version, const std::string& typeName,
                     const CBezierNodeArray& nodes) {
    // The fields carry no tags and are read by position, so one field too many or too few shifts
    // all that follow. The order and widths here must match what the figures' Serialize reads.
    w << typeName << int32_t(0) << int32_t(0) << int32_t(50) << 1.0f;
    w << int32_t(20) << int32_t(0) << std::string();
    w << int32_t(10) << int32_t(0) << int32_t(0) << int32_t(0) << int32_t(1);
    w << int32_t(1) << int32_t(0) << int32_t(-1) << int32_t(-1);
    w << 0.0f << 0.0f << 0.0f << 0.0f;
    for (int i = 0; i < 11; ++i)
        w << (i == 6 || i == 7 ? 1.0f : 0.0f);
    w << int32_t(1) << int32_t(1) << 1.0f << int32_t(nodes.size());
    for (const CBezierNode& n : nodes) {
        w << n.smooth << n.anchor << n.inHandle << n.outHandle;
        if (version >= 57)
            w << n.selected;
    }
    for (int i = 0; i < 11; ++i)
        w << (i == 6 || i == 7 ? 1.0f : 0.0f);
    w << int32_t(0) << int32_t(0) << uint32_t(0) << int32_t(0) << int32_t(0) << int32_t(0);
    if (version >= 61)
        w << std::string("NoEffect");
    w << int32_t(3);
    for (int record = 0; record < 2; ++record) {
        w << 0.5f << std::string();
        // The two tests differ on purpose: a version 47 record has neither field, version 50 has
        // the float alone, and version 51 has both.
        if (version >= 50)
            w << 100.0f;
        if (version > 50)
            w << int32_t(1);
    }
    for (int track = 0; track < 7; ++track)
        w << int32_t(0);
}

template <class TFigure>
bool LoadAtVersion(TFigure& figure, uint16_t version, const std::vector<uint8_t>& bytes,
                   std::string* error = nullptr) {
    // The scope must be in place before Serialize runs, because the version is not part of the
    // bytes.
    CDocumentVersionScope scope(version);
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    figure.Serialize(ar);
    if (error)
        *error = ar.Error();
    // Bytes left over mean a field was written that the loader did not read, so they count as
    // failure even without an archive error.
    return ar.IsOk() && ar.BytesLeft() == 0;
}

TEST_F(CurveFigures, EllipseOfVersion61HasNoSquareFlag) {
    CBezierPath arc;
    BuildElipsePath(40, 20, 0, 0, 360, 0, arc);
    for (uint16_t version : {47, 61, 62}) {
        CRecordWriter w;
        // The ellipse's own fields come before the base record: both angles, the arc flag, the
        // width and the height.
        w << 10.0f << 200.0f << int32_t(1) << int32_t(40) << int32_t(20);
        if (version >= 62)
            w << int32_t(1);
        WriteBaseRecord(w, version, "Elipse", arc.nodes);
        CElipseObject ellipse;
        // Starts from 1 so that 0 after loading version 47 or 61 proves the load resets the flag
        // instead of leaving it alone.
        ellipse.squareFlag = 1;
        std::string error;
        ASSERT_TRUE(LoadAtVersion(ellipse, version, w.Bytes(), &error)) << version << error;
        EXPECT_EQ(ellipse.squareFlag, version >= 62 ? 1 : 0) << version;
        EXPECT_EQ(ellipse.endAngle, 200.0f) << version;
        EXPECT_EQ(ellipse.arcFlag, 1) << version;
        EXPECT_EQ(ellipse.width, 40) << version;
        ASSERT_EQ(ellipse.outline->contours.size(), 1u) << version;
        EXPECT_EQ(ellipse.outline->contours[0]->nodes.size(), arc.nodes.size()) << version;
    }
}

TEST_F(CurveFigures, StarOfVersion47KeepsTheDefaultStarParameters) {
    const CBezierNodeArray nodes = BuildStarNodes(1.0f, 30.0f, 6, 0.0f, 0.0f);
    for (uint16_t version : {47, 48, 61}) {
        CRecordWriter w;
        w << CFPoint(3, 4) << 30.0f << 0.5f;
        // Version 47 stops after the point, the radius and the ratio; from 48 on the edge count,
        // roundness and direction follow.
        if (version >= 48)
            w << int32_t(6) << 0.25f << 90.0f;
        WriteBaseRecord(w, version, "star", nodes);
        CStarObject star;
        // Values unlike the defaults, so that the 5, 0 and 0 expected after a version 47 load must
        // have been set by the load. The final 0 leaves the outline unbuilt.
        star.SetStarParams(1.0f, 9, 0.75f, 45.0f, 0);
        std::string error;
        ASSERT_TRUE(LoadAtVersion(star, version, w.Bytes(), &error)) << version << error;
        EXPECT_EQ(star.radius, 30.0f) << version;
        EXPECT_EQ(star.ratio, 0.5f) << version;
        EXPECT_EQ(star.point, CFPoint(3, 4)) << version;
        EXPECT_EQ(star.edgeCount, version >= 48 ? 6 : 5) << version;
        EXPECT_EQ(star.roundness, version >= 48 ? 0.25f : 0.0f) << version;
        EXPECT_EQ(star.direction, version >= 48 ? 90.0f : 0.0f) << version;
        // The outline comes from the record, not from the parameters.
        ASSERT_EQ(star.outline->contours.size(), 1u) << version;
        // Six points give 12 nodes, also for version 47, where the edge count falls back to 5 and
        // would have given 10.
        EXPECT_EQ(star.outline->contours[0]->nodes.size(), 12u) << version;
        EXPECT_EQ(star.GetTypeName(), "star");
    }
}

TEST_F(CurveFigures, DamagedStarParametersFailTheLoad) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int32_t edges;
        float radius;
        float ratio;
        const char* field;
    };
    // The text in each case must appear in the archive's error. The limit is 1000 edges, so
    // kMaxStarEdges + 1 reads as 1001.
    for (const Case c :
         {Case{0, 10, 1, "edge count 0"}, Case{-3, 10, 1, "edge count -3"},
          Case{kMaxStarEdges + 1, 10, 1, "edge count 1001"}, Case{1 << 30, 10, 1, "edge count"},
          Case{5, 1e9f, 1, "radius"}, Case{5, nan, 1, "radius"}, Case{5, 10, nan, "not a number"},
          Case{5, std::numeric_limits<float>::infinity(), 1, "radius"}}) {
        CRecordWriter w;
        w << CFPoint(0, 0) << c.radius << c.ratio << c.edges << 0.0f << 0.0f;
        // The base record is well formed and has no nodes, which leaves the star's own fields as
        // the cause of the failure.
        WriteBaseRecord(w, kProgramDocumentVersion, "star", {});
        CStarObject star;
        std::string error;
        EXPECT_FALSE(LoadAtVersion(star, kProgramDocumentVersion, w.Bytes(), &error)) << c.field;
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
        // Even after a refused load the edge count stays within its limits, so building the
        // outline below has a usable count.
        EXPECT_GE(star.edgeCount, 1);
        EXPECT_LE(star.edgeCount, kMaxStarEdges);
        // The figure still works.
        star.BuildPath();
        StoreRecord(star);
    }
}

TEST_F(CurveFigures, AbsurdEllipseSizesFailTheLoad) {
    // One past the limit on either side, and a value near the top of int32_t that still fits the
    // field.
    for (int32_t side : {kMaxElipseSide + 1, -kMaxElipseSide - 1, 2000000000}) {
        CRecordWriter w;
        // The bad side goes into the width; the height of 20 is acceptable.
        w << 0.0f << 360.0f << int32_t(0) << side << int32_t(20) << int32_t(0);
        WriteBaseRecord(w, kProgramDocumentVersion, "Elipse", {});
        CElipseObject ellipse;
        std::string error;
        EXPECT_FALSE(LoadAtVersion(ellipse, kProgramDocumentVersion, w.Bytes(), &error)) << side;
        EXPECT_NE(error.find(std::to_string(side)), std::string::npos) << error;
    }
}

TEST_F(CurveFigures, StarParametersRebuildTheOutlineOnRequest) {
    CStarObject star;
    EXPECT_EQ(star.GetTypeName(), "star");
    star.radius = 100;
    star.SetStarParams(1.0f, 5, 0.0f, 0.0f, 0);
    // With a final 0 the parameters are stored but the outline is not built.
    EXPECT_TRUE(star.outline->contours.empty());
    // Clears the modified mark, so the 1 checked below comes from the rebuild.
    star.UpdateTexture(scene.Request());
    star.SetStarParams(1.0f, 5, 0.0f, 0.0f, 1);
    EXPECT_EQ(star.IsModified(), 1);
    const CContour& c = *star.outline->contours[0];
    EXPECT_EQ(c.closed, 1);
    ASSERT_EQ(c.nodes.size(), 10u);
    // 80.9017 is 100 x cos 36°, the distance from the centre of a regular pentagon of radius 100
    // to the middle of a side. The next node is a tip at the full radius.
    EXPECT_NEAR(c.nodes[0].anchor.y, 80.9017f, 1e-3f);
    EXPECT_NEAR(Radius(c.nodes[1].anchor), 100.0, 1e-3);
    // No points: no outline, no failure.
    star.SetStarParams(1.0f, 0, 0.0f, 0.0f, 1);
    // Either no contour at all or a contour without nodes is accepted.
    EXPECT_TRUE(star.outline->contours.empty() || star.outline->contours[0]->nodes.empty());
}

TEST_F(CurveFigures, StarFromAPathIsAStarOfLineWidthOne) {
    CStarObject star(COpenPath(1));
    EXPECT_EQ(star.GetTypeName(), "star");
    EXPECT_EQ(star.GetLineWidth(), 1);
    // The three nodes of the given path are kept; no star is built from the parameters.
    EXPECT_EQ(star.outline->contours[0]->nodes.size(), 3u);
}

} // namespace
