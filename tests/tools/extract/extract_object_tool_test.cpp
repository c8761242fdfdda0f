// The Extract Object tool driven as the canvas drives it: freehand outlines
// and node edits replayed through the canvas routing, the outline blocks in
// the data folder (round trip and damaged blocks), and the extraction on a
// Painter, one undo step.
#include "../tool_test_scene.h"
#include "figures/kinds/painter_object.h"
#include "foundation/io/data_files.h"
#include "foundation/raster/argb_image.h"
#include "imagefx/matting/matting.h"
#include "scene/undo_manager.h"
#include "tools/extract/extract_object_tool.h"
#include "tools/paint/painter_stroke.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Drives the outline tool through replayed canvas gestures and checks what it keeps: the point
// list of each outline, the Bezier path fitted to it, and the picture after extraction. The
// fixture selects the tool and hands it the matting function; tests then draw an inner and an
// outer outline, select a figure and call BeginExtract. Point lists and paths follow each other
// both ways: a stroke refits the path, and a node drag rewrites the points. The last test needs no
// tool and checks the stored form of an outline directly.
constexpr uint32_t kRed = 0xFFFF0000u;
// Alpha sits in the top byte, so masking with 0xFFFFFF turns 0xFF0000FF into 0x000000FF: fully
// transparent, with the blue still there. The extraction test compares cleared pixels with exactly
// that value.
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr double kPi = 3.14159265358979;

// Press, moves round a circle of radius r about (cx, cy), release.
std::vector<CGestureStep> Circle(int cx, int cy, int r) {
    // The loop runs to i == n inclusive, giving one press and 48 moves. At i = 48 the angle is a
    // full turn, so the last move rounds to the press point (cx + r, cy) and the stroke closes.
    // The release repeats that position. Tests count on both the 49 points and the first one lying
    // at cx + r.
    std::vector<CGestureStep> steps;
    const int n = 48;
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * kPi * i / n;
        const int x = cx + int(std::lround(r * std::cos(a)));
        const int y = cy + int(std::lround(r * std::sin(a)));
        steps.push_back({i == 0 ? CGestureStep::Press : CGestureStep::Move, x, y});
    }
    steps.push_back({CGestureStep::Release, steps.back().x, steps.back().y});
    return steps;
}

// Returns a copy of the pixels, so a snapshot taken before an extraction stays as it was while the
// painter's own block changes.
std::vector<uint32_t> Bytes(const CPainterObject& painter) {
    const CArgbImage& block = *painter.GetBlock();
    return std::vector<uint32_t>(block.Pixels(), block.Pixels() + block.PixelCount());
}

class ExtractTool : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        Tools().SelectToolById(kToolExtractObject);
        GiveMatting();
    }
    void GiveMatting() {
        Tool().SetMatting(
            [](CPainterObject& painter, const std::vector<CFPoint>& inner,
               const std::vector<CFPoint>& outer) { return ApplyMatting(painter, inner, outer); });
    }
    // Looks the tool up on each call instead of keeping a reference, because one test removes the
    // tools and builds them again; the call then finds the new one.
    CExtractObjectTool& Tool() {
        auto* tool = dynamic_cast<CExtractObjectTool*>(Tools().FindTool(kToolExtractObject));
        EXPECT_NE(tool, nullptr);
        return *tool;
    }
    // A blue Painter over the canvas with a red disc of radius 40 at
    // (200, 150).
    CPainterObject& DiscPicture() {
        CPainterObject* painter = scene.CreatePainterObject(0, kBlue);
        EXPECT_NE(painter, nullptr);
        // The square from (150, 100) to (250, 200) encloses the whole disc, which spans 160 to 240
        // across and 110 to 190 down; pixels failing the distance test stay blue.
        for (int y = 100; y <= 200; ++y)
            for (int x = 150; x <= 250; ++x)
                if ((x - 200) * (x - 200) + (y - 150) * (y - 150) <= 40 * 40)
                    Pixel(*painter, x, y) = kRed;
        scene.SelectOnly(*painter);
        return *painter;
    }
    // Takes a window position and maps it through the current view to a pixel of the block. It
    // returns a reference, so the same helper paints the disc and reads the result. The position
    // must fall inside the painter, as the row is indexed directly.
    uint32_t& Pixel(CPainterObject& painter, int x, int y) {
        const POINT p = WindowToBlockPixel(painter, x, y, site.View());
        return painter.GetBlock()->Row(p.y)[p.x];
    }
    // The outline must be chosen before the replay, since the stroke goes to the selected one. Pen
    // mode 0 is set each time because mode 1 would make the same gesture edit nodes.
    void DrawOutline(ExtractOutline outline, const std::vector<CGestureStep>& steps) {
        Tool().SetSelectedOutline(outline);
        Tool().SetPenMode(0);
        Replay(steps);
    }
};

TEST_F(ExtractTool, ItIsTheToolboxEntryWithItsTexts) {
    CExtractObjectTool& tool = Tool();
    EXPECT_EQ(tool.GetToolIdWord(), "MAT");
    EXPECT_EQ(tool.GetDisplayName(), "Extract Object From Image Tool");
    EXPECT_TRUE(tool.IsPixelTool());
}

TEST_F(ExtractTool, FreehandReplacesOnlyTheSelectedOutline) {
    DrawOutline(ExtractOutline::Inner, Circle(200, 150, 30));
    DrawOutline(ExtractOutline::Outer, Circle(200, 150, 60));
    const std::vector<CFPoint> inner = Tool().GetPoints(ExtractOutline::Inner);
    // The press and every move; the last move comes back to the press point.
    ASSERT_EQ(inner.size(), 49u);
    // The circle starts at its rightmost point: 200 + 30 = 230 here, 200 + 60 = 260 for the outer
    // outline, and 100 + 50 = 150 once that is redrawn.
    EXPECT_EQ(inner[0].x, 230.0f);
    EXPECT_EQ(Tool().GetPoints(ExtractOutline::Outer)[0].x, 260.0f);
    // Drawing the outer one again leaves the inner one as it was.
    DrawOutline(ExtractOutline::Outer, Circle(100, 100, 50));
    EXPECT_EQ(Tool().GetPoints(ExtractOutline::Inner), inner);
    EXPECT_EQ(Tool().GetPoints(ExtractOutline::Outer)[0].x, 150.0f);
    // The fitted path follows the stroke.
    EXPECT_GE(Tool().GetEditor(ExtractOutline::Outer).GetNodeCount(), 2);
}

TEST_F(ExtractTool, TheStrokeIsTakenIntoCanvasCoordinates) {
    CViewTransform zoomed;
    zoomed.SetZoom(2.0f);
    Tool().SetPenMode(0);
    // No outline is selected here, so the stroke lands in the inner one, the tool's starting
    // choice. The press is at window (240, 150), and the expected point comes from the inverse of
    // the same view.
    ReplayOn(zoomed, Circle(200, 150, 40));
    CMatrix3 toCanvas;
    zoomed.BuildInverseMatrix(toCanvas);
    const CFPoint first = toCanvas.MapPoint(CFPoint(240, 150));
    EXPECT_FLOAT_EQ(Tool().GetPoints(ExtractOutline::Inner)[0].x, first.x);
    EXPECT_FLOAT_EQ(Tool().GetPoints(ExtractOutline::Inner)[0].y, first.y);
}

TEST_F(ExtractTool, ANodeDragRewritesTheOutlineFromThePath) {
    DrawOutline(ExtractOutline::Outer, Circle(200, 150, 60));
    const CBezierPath& path = Tool().GetEditor(ExtractOutline::Outer);
    ASSERT_GE(path.GetNodeCount(), 3);
    // The first node and the last one both lie at the stroke's start: the
    // second node is dragged.
    const CFPoint anchor = path.nodes[1].anchor;
    // Both anchors are copied before the drag, because the path they come from is about to change.
    const CFPoint other = path.nodes[2].anchor;
    Tool().SetPenMode(1);
    // Gesture positions are whole pixels, so the press can miss the anchor by up to half a pixel.
    // The checks below still expect exactly 12 more than the unrounded anchor: the node moves by
    // the pointer's travel and does not jump to the pointer.
    const POINT from{int(std::lround(anchor.x)), int(std::lround(anchor.y))};
    Drag(from, POINT{from.x + 12, from.y});
    const CBezierPath& edited = Tool().GetEditor(ExtractOutline::Outer);
    EXPECT_NEAR(edited.nodes[1].anchor.x, anchor.x + 12, 0.001);
    EXPECT_NEAR(edited.nodes[1].anchor.y, anchor.y, 0.001);
    // The outline is the edited path, flattened, in canvas space.
    const std::vector<CFPoint>& points = Tool().GetPoints(ExtractOutline::Outer);
    const auto has = [&](const CFPoint& p) {
        return std::any_of(points.begin(), points.end(), [&](const CFPoint& q) {
            return std::abs(q.x - p.x) < 0.001f && std::abs(q.y - p.y) < 0.001f;
        });
    };
    EXPECT_TRUE(has(CFPoint(anchor.x + 12, anchor.y)));
    // The old position must be gone from the points while the neighbouring node stays, which shows
    // a rewrite from the path and not an added point.
    EXPECT_FALSE(has(anchor));
    EXPECT_TRUE(has(other));
    // The other outline is untouched.
    EXPECT_TRUE(Tool().GetPoints(ExtractOutline::Inner).empty());
}

TEST_F(ExtractTool, AShortOutlineKeepsItsPointsAfterAnEdit) {
    // Three stroke points fit a path of two or three nodes.
    DrawOutline(ExtractOutline::Inner, {{CGestureStep::Press, 100, 100},
                                        {CGestureStep::Move, 140, 100},
                                        {CGestureStep::Move, 120, 140},
                                        {CGestureStep::Release, 120, 140}});
    // Guards the premise: with four nodes or more the test would no longer cover a short path.
    ASSERT_LT(Tool().GetEditor(ExtractOutline::Inner).GetNodeCount(), 4);
    Tool().SetPenMode(1);
    // A press and release far from the stroke, with no movement between, is still a gesture in
    // node mode. It must not leave the outline with fewer than two points.
    Replay({{CGestureStep::Press, 5, 5}, {CGestureStep::Release, 5, 5}});
    EXPECT_GE(Tool().GetPoints(ExtractOutline::Inner).size(), 2u);
}

TEST_F(ExtractTool, DeleteTakesTheActiveNodeOnlyWhenMoreThanTwoStay) {
    Tool().SetPoints(ExtractOutline::Inner, {{0, 0}, {50, 0}, {50, 50}, {0, 50}, {-20, 20}});
    const int before = Tool().GetEditor(ExtractOutline::Inner).GetNodeCount();
    ASSERT_GT(before, 2);
    Tool().DeleteActiveNode(); // pen mode 0: nothing
    EXPECT_EQ(Tool().GetEditor(ExtractOutline::Inner).GetNodeCount(), before);
    Tool().SetPenMode(1);
    const CFPoint node = Tool().GetEditor(ExtractOutline::Inner).nodes[1].anchor;
    // The click makes this node the active one, which the deletion needs. Casting to int cuts off
    // the fraction, so the click lands less than a pixel from the anchor.
    Replay({{CGestureStep::Press, int(node.x), int(node.y)},
            {CGestureStep::Release, int(node.x), int(node.y)}});
    Tool().DeleteActiveNode();
    EXPECT_EQ(Tool().GetEditor(ExtractOutline::Inner).GetNodeCount(), before - 1);
}

TEST_F(ExtractTool, ExtractionClearsTheBackgroundInOneUndoStep) {
    CPainterObject& painter = DiscPicture();
    // The radii put the disc's edge between the outlines: inner 30, disc 40, outer 55. A pixel 36
    // from the centre is then in the band but red, and one 45 from it is in the band but blue, so
    // matting has to decide both by colour.
    DrawOutline(ExtractOutline::Inner, Circle(200, 150, 30));
    DrawOutline(ExtractOutline::Outer, Circle(200, 150, 55));
    const std::vector<uint32_t> before = Bytes(painter);
    const int records = scene.GetUndoManager().GetUndoStack().GetCount();
    ASSERT_EQ(Tool().BeginExtract(), ExtractResult::Done);
    EXPECT_EQ(Pixel(painter, 200, 150), kRed);              // the object
    EXPECT_EQ(Pixel(painter, 236, 150), kRed);              // in the band, red
    EXPECT_EQ(Pixel(painter, 245, 150), kBlue & 0xFFFFFFu); // in the band, blue
    EXPECT_EQ(Pixel(painter, 10, 10), kBlue & 0xFFFFFFu);   // outside
    const std::vector<uint32_t> after = Bytes(painter);
    EXPECT_GT(scene.GetUndoManager().GetUndoStack().GetCount(), records);
    ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
    // The figure is fetched from the scene again after the undo, and again after the redo, so the
    // check does not rely on the earlier reference still naming the object in the scene.
    auto* restored = dynamic_cast<CPainterObject*>(scene.GetObjectAt(0));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(Bytes(*restored), before);
    ASSERT_EQ(scene.GetUndoManager().Redo(), 1);
    EXPECT_EQ(Bytes(*dynamic_cast<CPainterObject*>(scene.GetObjectAt(0))), after);
}

TEST_F(ExtractTool, NothingToExtractFrom) {
    // The scene has no figure yet, so this result comes back even though matting is set.
    EXPECT_EQ(Tool().BeginExtract(), ExtractResult::NoFigure);
    CPainterObject& painter = DiscPicture();
    // No outline drawn yet: the picture stays whole.
    const std::vector<uint32_t> before = Bytes(painter);
    EXPECT_EQ(Tool().BeginExtract(), ExtractResult::NoOutlines);
    EXPECT_EQ(Bytes(painter), before);
    DrawOutline(ExtractOutline::Outer, Circle(200, 150, 55));
    Tool().SetMatting(nullptr);
    EXPECT_EQ(Tool().BeginExtract(), ExtractResult::NoMatting);
}

TEST_F(ExtractTool, AnotherFigureIsConvertedOnlyWhenTheUserAgrees) {
    CCapturingReportSink reports;
    CGraph& star = AddStar(200, 150);
    scene.SelectOnly(star);
    DrawOutline(ExtractOutline::Inner, Circle(200, 150, 10));
    DrawOutline(ExtractOutline::Outer, Circle(200, 150, 45));
    // The sink's answer stands in for the user's and has to be set before BeginExtract asks.
    // Cancel leaves the star in place; Ok puts a Painter at the same index.
    reports.answer = ReportAnswer::Cancel;
    EXPECT_EQ(Tool().BeginExtract(), ExtractResult::Refused);
    EXPECT_EQ(scene.GetObjectAt(0)->GetTypeName(), "star");
    reports.answer = ReportAnswer::Ok;
    EXPECT_EQ(Tool().BeginExtract(), ExtractResult::Done);
    EXPECT_EQ(scene.GetObjectAt(0)->GetTypeName(), "Painter");
    // One entry for each attempt: the question is asked again after a refusal, and the successful
    // run reports nothing more.
    ASSERT_EQ(reports.entries.size(), 2u);
    EXPECT_EQ(reports.entries[0].text, "This object is not paint object ,click ok will convert "
                                       "this object to paint object!");
}

TEST_F(ExtractTool, OutlinesOutliveTheTool) {
    DrawOutline(ExtractOutline::Inner, Circle(200, 150, 30));
    DrawOutline(ExtractOutline::Outer, Circle(150, 120, 70));
    const std::vector<CFPoint> inner = Tool().GetPoints(ExtractOutline::Inner);
    const std::vector<CFPoint> outer = Tool().GetPoints(ExtractOutline::Outer);
    Tools().RemoveAll(); // the tool stores them as it goes
    std::vector<CFPoint> read;
    ASSERT_TRUE(LoadPointArray(read, kInnerOutlineFile));
    EXPECT_EQ(read, inner);
    std::vector<uint8_t> block;
    ASSERT_TRUE(LoadDataFile(kOuterOutlineFile, block));
    // A block is bare pairs of 4-byte floats, x then y, with no header: 49 points take 392 bytes.
    EXPECT_EQ(block.size(), outer.size() * 8);
    float first[2];
    std::memcpy(first, block.data(), 8);
    EXPECT_EQ(first[0], outer[0].x);
    EXPECT_EQ(first[1], outer[0].y);
    BuildTools(Tools(), site);
    EXPECT_EQ(Tool().GetPoints(ExtractOutline::Inner), inner);
    EXPECT_EQ(Tool().GetPoints(ExtractOutline::Outer), outer);
    // Only points are checked in the files, yet the rebuilt tool must also have a path, ready for
    // node editing.
    EXPECT_GE(Tool().GetEditor(ExtractOutline::Outer).GetNodeCount(), 2);
}

TEST(OutlineBlocks, DamagedBlocksLeaveTheOutlineAsItWas) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto floats = [](std::initializer_list<float> values) {
        std::vector<uint8_t> bytes(values.size() * 4);
        std::memcpy(bytes.data(), values.begin(), bytes.size());
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> block;
    } cases[] = {
        {"a point and a half", floats({1, 2, 3})},
        {"odd length", std::vector<uint8_t>(9, 0)},
        {"not a number", floats({1, 2, nan, 4})},
        {"infinite", floats({inf, 2})},
        {"too many points", std::vector<uint8_t>((kMaxOutlinePoints + 1) * 8, 0)},
    };
    for (const Case& c : cases) {
        // The list starts with a point of its own, so a decoder that cleared or partly filled it
        // before refusing the block would be caught.
        std::vector<CFPoint> points{{7, 8}};
        std::string error;
        EXPECT_FALSE(DecodePointArray(c.block, points, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        ASSERT_EQ(points.size(), 1u) << c.name;
        EXPECT_EQ(points[0].x, 7.0f) << c.name;
    }
    std::vector<CFPoint> points;
    std::string error;
    ASSERT_TRUE(DecodePointArray(floats({1.5f, -2, 3, 4}), points, error));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].x, 1.5f);
    EXPECT_EQ(points[1].y, 4.0f);
    // Through the data folder: a damaged file is left alone.
    CTempHome home;
    const std::vector<uint8_t> bad = floats({1, 2, 3});
    ASSERT_TRUE(SaveDataFile(kInnerOutlineFile, bad));
    std::vector<CFPoint> kept{{7, 8}};
    EXPECT_FALSE(LoadPointArray(kept, kInnerOutlineFile));
    EXPECT_EQ(kept.size(), 1u);
    // An empty outline is stored as an empty block and read back empty.
    ASSERT_TRUE(SavePointArray({}, kOuterOutlineFile));
    // Loading succeeds and replaces the kept point with nothing, unlike the damaged file above,
    // which fails and leaves the point in place. Callers can thus tell an empty outline from an
    // unusable one.
    EXPECT_TRUE(LoadPointArray(kept, kOuterOutlineFile));
    EXPECT_TRUE(kept.empty());
}

} // namespace
