// The editing overlays drawn into an off-screen frame, judged by pixels.
#include "builtins/builtins.h"
#include "edit_test_scene.h"
#include "figures/editing/figure_edit_state.h"
#include "figures/editing/figure_text_point_editor.h"
#include "figures/editing/path_edit_draw.h"
#include "figures/editing/point_grid.h"
#include "figures/kinds/curver_object.h"
#include "figures/kinds/text_object.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/geometry/handle_scale.h"
#include "foundation/geometry/path_colours.h"
#include "foundation/gl/frame_request.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/raster/argb_image.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The probe points below are picked by hand to lie inside this frame. A probe also reads the pixel
// to its left or above it, so that coordinate must be at least 1.
constexpr int kWidth = 80, kHeight = 60;

// Both handles lie on the anchor, so a segment between two such nodes is straight. The last field,
// 0 here, marks the node as unselected.
CBezierNode Corner(float x, float y) {
    return CBezierNode{{x, y}, {x, y}, {x, y}, 0, 0};
}

class EditOverlayGL : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterBuiltins();
        // GTEST_SKIP returns from SetUp, so without a context the GL calls below do not run and
        // the test is reported as skipped, not failed.
        if (renderer.Create(nullptr, kWidth, kHeight, 0) != 1)
            GTEST_SKIP() << "no off-screen OpenGL context";
        renderer.SetupFrame(CFrameRequest::Output(kWidth, kHeight));
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
    }

    CArgbImage Read() {
        CArgbImage frame(RECT{0, 0, kWidth, kHeight});
        // ASSERT cannot be used in a function that returns a value. A failed read is therefore
        // reported, and the test goes on with the frame as it is.
        EXPECT_TRUE(ReadFramePixels(frame));
        return frame;
    }

    // Whether a pixel of the colour lies at (x, y) or one step along the
    // other axis: a line on a pixel edge lights either neighbour.
    static bool HasColour(const CArgbImage& frame, int x, int y, uint32_t colour, bool vertical) {
        // The comparison is exact, alpha included: a line blended into another shade does not
        // count.
        const uint32_t a = frame.Row(y)[x];
        const uint32_t b = vertical ? frame.Row(y)[x - 1] : frame.Row(y - 1)[x];
        return a == colour || b == colour;
    }

    // Declared before the renderer, so it is built first and destroyed last. It is the current
    // scene service before SetUp runs and still is when the figures of a test body are destroyed.
    CEditTestScene scene;
    CGLRenderer renderer;
};

} // namespace

TEST_F(EditOverlayGL, CornerTicksShowShortEdgesWholeAndLongOnesAtTheirEnds) {
    CBezierPath path;
    path.SetRelativeNodes({Corner(2, 2), Corner(38, 2), Corner(38, 8), Corner(2, 8)});
    path.SetClosed(1);
    CCurverObject figure(path, 1);
    // The bounds reach 2 beyond the anchors, giving 40 x 10, and the position moves them to x
    // 10..50 and y 20..30. Strokes of 8 cover x 10..18 and 42..50, so 14 and 46 are lit while 22
    // and 30 stay dark. On the 10-pixel left edge two such strokes would overlap.
    figure.GetTransform().position = CFPoint(10, 20);
    figure.GetEditState()->DrawCornerTicks();
    const CArgbImage frame = Read();
    const uint32_t white = 0xffffffffu;
    // The 40-pixel top edge: 8-pixel strokes at both ends, nothing between.
    EXPECT_TRUE(HasColour(frame, 14, 20, white, false));
    EXPECT_TRUE(HasColour(frame, 46, 20, white, false));
    EXPECT_FALSE(HasColour(frame, 30, 20, white, false));
    EXPECT_FALSE(HasColour(frame, 22, 20, white, false));
    // The 10-pixel left edge is drawn whole.
    EXPECT_TRUE(HasColour(frame, 10, 25, white, true));
}

TEST_F(EditOverlayGL, PathOverlayDrawsSegmentsAndTheSelectedNodesHandles) {
    CBezierPath path;
    // The first node is selected and its in handle stands 20 above its anchor, so the handle line
    // runs along x = 10 and shares no pixels with the segment along y = 40 except near the anchor.
    path.SetRelativeNodes({CBezierNode{{10, 40}, {10, 20}, {10, 40}, 0, 1}, Corner(60, 40)});
    path.SetEditMode(1);
    DrawPathEditGL(path, true);
    const CArgbImage frame = Read();
    // The straight segment in the path colour; the selected node's in
    // handle, its line and box, in the handle colour.
    EXPECT_TRUE(HasColour(frame, 50, 40, GetPathLineColor(), false) ||
                HasColour(frame, 50, 39, GetPathLineColor(), false));
    EXPECT_TRUE(HasColour(frame, 10, 30, GetPathSelectedColor(), true));
    // Two pixels right of the handle's end and two above it: on the box, but off the handle line.
    EXPECT_TRUE(HasColour(frame, 12, 18, GetPathSelectedColor(), true));
}

TEST_F(EditOverlayGL, ATextWithoutArrangementShowsNoBaseline) {
    CTextObject text;
    CTextAttrib attrib;
    text.GetTextAttrib(attrib);
    attrib.arrangement = kArrangeNormal;
    // The baseline spans nearly the whole frame width, so an empty frame shows that the
    // arrangement suppressed it, not that there was nothing to draw.
    attrib.baseline = {Corner(5, 30), Corner(75, 30)};
    text.SetTextAttrib(attrib);
    CFigureEditState& state = *text.GetEditState();
    state.LoadTextPath(false);
    state.DrawTextPath();
    const CArgbImage frame = Read();
    // Zero means an untouched pixel, alpha included. ASSERT stops at the first lit one instead of
    // reporting up to 4800.
    for (size_t i = 0; i < frame.PixelCount(); ++i)
        ASSERT_EQ(frame.Pixels()[i], 0u) << i;
}

TEST_F(EditOverlayGL, TheToolChoosesTheOverlay) {
    CBezierPath path;
    path.SetRelativeNodes({Corner(2, 2), Corner(38, 2), Corner(38, 28), Corner(2, 28)});
    path.SetClosed(1);
    CCurverObject figure(path, 1);
    figure.GetTransform().position = CFPoint(10, 10);
    figure.SetSelected(1);
    const auto litPixels = [this]() {
        const CArgbImage frame = Read();
        int lit = 0;
        for (size_t i = 0; i < frame.PixelCount(); ++i)
            lit += frame.Pixels()[i] != 0;
        return lit;
    };
    CEditOverlayContext none;
    none.toolId = none.currentToolId = kToolNoOverlay;
    figure.GetEditState()->DrawHandles(none);
    EXPECT_EQ(litPixels(), 0);
    CEditOverlayContext arrow;
    // The draw before this one left the frame empty, so it can be reused. The last draw needs a
    // new frame, or the handles drawn here would still be counted.
    figure.GetEditState()->DrawHandles(arrow);
    const int handles = litPixels();
    EXPECT_GT(handles, 100);
    // Unselected, the selection tool shows nothing either.
    renderer.SetupFrame(CFrameRequest::Output(kWidth, kHeight));
    figure.SetSelected(0);
    figure.GetEditState()->DrawHandles(arrow);
    EXPECT_EQ(litPixels(), 0);
}

TEST_F(EditOverlayGL, HandlesAreDrawnTwiceAsLargeAtHandleScaleTwo) {
    // A thin figure, so that its handles stand clear of its outline.
    CBezierPath outline;
    outline.SetRelativeNodes({Corner(0, 0), Corner(50, 0), Corner(50, 4), Corner(0, 4)});
    outline.SetClosed(1);
    CCurverObject figure(outline, 1);
    figure.GetTransform().position = CFPoint(12, 28);
    figure.SetSelected(1);
    // Measured at handle scale 1. The corner and pivot serve as probe origins at both scales, and
    // the rotation handle is the base for the lever comparison at the end.
    CFPoint h[kHandlePointCount];
    figure.GetEditState()->GetAllHandlePoints(h, CViewTransform{});
    // The top-right corner, away from the pivot circle.
    const POINT corner = FPointToPoint(h[1]), pivot = FPointToPoint(h[kPivotHandle]);

    CBezierPath ticks;
    // The top edge runs from x = 10 to 50 at y = 20. A tick is 8 long at scale 1 and ends at 18;
    // at scale 2 it ends at 26, so the probe at x = 24 tells them apart.
    ticks.SetRelativeNodes({Corner(2, 2), Corner(38, 2), Corner(38, 8), Corner(2, 8)});
    ticks.SetClosed(1);
    CCurverObject ticked(ticks, 1);
    ticked.GetTransform().position = CFPoint(10, 20);

    CBezierPath curve;
    curve.SetRelativeNodes({CBezierNode{{20, 40}, {20, 20}, {20, 40}, 0, 1}, Corner(70, 40)});
    curve.SetEditMode(1);

    CFigureTextPointEditor points;
    CFigureTextSegment segment(2);
    segment[0].pos = CFPoint(40, 30);
    segment[1].pos = CFPoint(70, 30);
    points.SetOutline({segment});

    CGridFormGrid grid;
    grid.SetRect(RECT{30, 10, 70, 50});
    // Row by row, the four corners of the rectangle. The grid point probe lies 6 left of the first
    // one, outside the grid, where no grid line can light it.
    const std::vector<CFPoint> cells = {{30, 10}, {70, 10}, {30, 50}, {70, 50}};
    grid.SetPoints(cells.data(), 2, 2);
    grid.pivot = POINT{15, 40}; // clear of the grid's lines

    struct Case {
        const char* what;
        // The closures capture the figures, editors and grid by reference, so a case must not
        // outlive this test body.
        std::function<void()> draw;
        // A pixel on the handle drawn at scale 2 that scale 1 leaves dark.
        POINT probe;
        bool vertical;
    };
    CEditOverlayContext arrow;
    const Case cases[] = {
        {"figure corner square",
         [&] { figure.GetEditState()->DrawHandles(arrow); },
         {corner.x + 4, corner.y - 3},
         true},
        {"figure pivot circle",
         [&] { figure.GetEditState()->DrawHandles(arrow); },
         {pivot.x, pivot.y - 15},
         false},
        {"corner tick", [&] { ticked.GetEditState()->DrawCornerTicks(); }, {24, 20}, false},
        {"curve handle box", [&] { DrawPathEditGL(curve, true); }, {16, 22}, true},
        {"curve anchor box", [&] { DrawPathEditGL(curve, true); }, {12, 44}, true},
        {"text point", [&] { points.Draw(CTransform2D(), CViewTransform{}); }, {34, 33}, true},
        {"grid point", [&] { grid.Draw(CViewTransform{}); }, {24, 13}, true},
        {"grid pivot cross", [&] { grid.Draw(CViewTransform{}); }, {5, 30}, true},
    };
    // Like HasColour, but accepts any non-zero pixel, since the overlays differ in colour.
    const auto lit = [](const CArgbImage& frame, POINT p, bool vertical) {
        const POINT q = vertical ? POINT{p.x - 1, p.y} : POINT{p.x, p.y - 1};
        return frame.Row(p.y)[p.x] != 0 || frame.Row(q.y)[q.x] != 0;
    };
    for (const Case& c : cases) {
        for (double scale : {1.0, 2.0}) {
            // A new frame for each draw keeps one case's pixels out of the next; the two GL states
            // are then set again as in SetUp.
            renderer.SetupFrame(CFrameRequest::Output(kWidth, kHeight));
            glDisable(GL_TEXTURE_2D);
            glEnable(GL_BLEND);
            SetHandleScale(scale);
            c.draw();
            // The handle scale is shared by everything that draws handles, so it goes back to 1
            // before the check and cannot leak into another case or test.
            SetHandleScale(1);
            // One check covers both directions: the probe must be lit at scale 2 and dark at scale
            // 1.
            EXPECT_EQ(lit(Read(), c.probe, c.vertical), scale == 2.0) << c.what << " at " << scale;
        }
    }
    // The rotation lever is twice as long.
    SetHandleScale(2);
    CFPoint doubled[kHandlePointCount];
    figure.GetEditState()->GetAllHandlePoints(doubled, CViewTransform{});
    SetHandleScale(1);
    // Handle 6 is on the right edge and handle 4 at the end of the lever, 15 pixels further out at
    // scale 1 and 30 at scale 2.
    EXPECT_NEAR(doubled[4].x - doubled[6].x, 2 * (h[4].x - h[6].x), 1e-3f);
    EXPECT_NEAR(doubled[4].y, h[4].y, 1e-3f);
}
