/*
 * Tests the overlay primitives (rectangles, polylines, circles, arcs, curves, transform handles
 * and marching ants) on a 256 x 256 frame with a known background. Two kinds of evidence are used:
 * pixels read back show coverage, blending and inversion, and the feedback buffer shows the exact
 * line vertices without touching the frame. Inverting modes are checked by drawing twice and
 * expecting the first picture again. Tests that draw several pictures set the frame up anew
 * between them, and those that need blending switch it on and off themselves.
 */
#include "foundation/geometry/bezier_curve.h"
#include "foundation/geometry/handle_scale.h"
#include "foundation/geometry/transform_handles.h"
#include "foundation/gl/gl_overlay.h"
#include "gl_fixture.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Red, green and blue all differ, so swapped channels or a partial inversion would show.
constexpr uint32_t kBackground = 0xFF336699;

class OverlayGL : public HeadlessGL {
protected:
    static constexpr int kFrame = 256;

    void SetUp() override {
        HeadlessGL::SetUp();
        // Replaces the base fixture's 64 x 48 frame with a larger one filled with the background
        // colour.
        renderer.SetupFrame(CFrameRequest::Output(kFrame, kFrame, kBackground));
        glMatrixMode(GL_MODELVIEW);
    }
    CArgbImage Frame() const { return ReadFrame(kFrame, kFrame); }
};

TEST_F(OverlayGL, FillRectGrowsUpAndRight) {
    GLFillRect(RECT{10, 10, 20, 20}, 0xFFFF0000, 0);
    const CArgbImage frame = Frame();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            // Both edges count in x, giving columns 10 to 20, but the rows are 9 to 19: an 11 x 11
            // block sitting one row higher than the RECT's numbers suggest.
            const bool inside = x >= 10 && x <= 20 && y >= 9 && y <= 19;
            ASSERT_EQ(frame.Row(y)[x], inside ? 0xFFFF0000u : kBackground) << x << ", " << y;
        }
}

TEST_F(OverlayGL, InvertingTwiceRestoresWhatLiesBeneath) {
    glEnable(GL_BLEND);
    GLFillRect(RECT{0, 1, 9, 9}, 0xFFFFFFFF, 1);
    // 0x33, 0x66, 0x99 inverted; alpha 0xFF inverted to 0.
    EXPECT_EQ(Frame().Row(4)[4], 0x00CC9966u);
    GLFillRect(RECT{0, 1, 9, 9}, 0xFFFFFFFF, 1);
    EXPECT_EQ(Frame().Row(4)[4], kBackground);

    const CArgbImage before = Frame();
    const std::vector<POINT> line = {{20, 30}, {60, 30}, {60, 50}};
    // GLDrawXorPolyline takes no colour argument, so the current colour is set to white
    // beforehand.
    glColor4ub(255, 255, 255, 255);
    GLDrawXorPolyline(line);
    // ComparePixels gives 1 for equal pictures and 0 for different ones. The second pass restores
    // the picture even if a joint is inverted twice within one pass, because both passes flip a
    // given pixel equally often.
    EXPECT_EQ(Frame().ComparePixels(before), 0);
    GLDrawXorPolyline(line);
    EXPECT_EQ(Frame().ComparePixels(before), 1);
    glDisable(GL_BLEND);
}

TEST_F(OverlayGL, NormalModeBlendsByAlpha) {
    glEnable(GL_BLEND);
    GLFillRect(RECT{0, 1, 9, 9}, 0x80FFFFFF, 0);
    glDisable(GL_BLEND);
    const uint32_t pixel = Frame().Row(4)[4];
    // Half of white over 0x33: 0x33 + (0xFF - 0x33) x 128 / 255.
    EXPECT_NEAR(int((pixel >> 16) & 0xFF), 0x33 + (0xFF - 0x33) * 128 / 255, 1);
    // Blending is the caller's: the primitive did not switch it on.
    GLFillRect(RECT{0, 1, 9, 9}, 0x80FFFFFF, 0);
    // Without blending the colour is stored as given, its alpha of 0x80 included.
    EXPECT_EQ(Frame().Row(4)[4], 0x80FFFFFFu);
}

TEST_F(OverlayGL, FrameRectIsAClosedStripThroughTheCorners) {
    const std::vector<CFPoint> lines = FeedbackLines([] {
        GLFrameRect(RECT{10, 20, 30, 40}, 0xFFFFFFFF, 0);
    });
    // Window coordinates count y up from the bottom of the 256-high frame.
    const std::vector<CFPoint> expected = {{10, 236}, {30, 236}, {30, 236}, {30, 216},
                                           {30, 216}, {10, 216}, {10, 216}, {10, 236}};
    EXPECT_EQ(lines, expected);
}

// Small boxes as handles come, many overlapping, some empty or flat, a few
// half off the frame: the batch must light every pixel as the boxes drawn
// one by one, inverted boxes cancelling where they overlap.
TEST_F(OverlayGL, FrameRectsDrawEachBoxAsFrameRectAlone) {
    struct Case {
        uint32_t colour;
        int invert;
        unsigned seed;
    };
    // Both modes depend on how often a pixel is hit: an inverted pixel under two boxes returns to
    // its old value, and a translucent 0x80FF8000 blends twice. A batch that merged overlapping
    // edges would therefore differ.
    const Case cases[] = {{0xFFFFFFFF, 1, 1},
                          {0xFFFFFFFF, 1, 2},
                          {0x80FF8000, 0, 3},
                          {0xFF00FFFF, 0, 4},
                          {0xC0FFFFFF, 1, 5}};
    for (const Case& c : cases) {
        // A fixed seed per case makes every run draw the same boxes. Sides start at 0, which
        // yields the flat and empty ones.
        std::mt19937 random(c.seed);
        std::uniform_int_distribution<int> position(-10, kFrame + 10), side(0, 12);
        std::vector<RECT> boxes;
        for (int i = 0; i < 600; ++i) {
            const int x = position(random), y = position(random);
            boxes.push_back(RECT{x, y, x + side(random), y + side(random)});
        }
        renderer.SetupFrame(CFrameRequest::Output(kFrame, kFrame, kBackground));
        glMatrixMode(GL_MODELVIEW);
        glEnable(GL_BLEND);
        for (const RECT& box : boxes)
            GLFrameRect(box, c.colour, c.invert);
        const CArgbImage alone = Frame();

        // The batch must start from the same untouched background as the single boxes, or the
        // comparison would mean nothing.
        renderer.SetupFrame(CFrameRequest::Output(kFrame, kFrame, kBackground));
        glMatrixMode(GL_MODELVIEW);
        glEnable(GL_BLEND);
        GLFrameRects(boxes, c.colour, c.invert);
        const CArgbImage batched = Frame();
        glDisable(GL_BLEND);

        EXPECT_EQ(batched.ComparePixels(alone), 1) << c.seed;
        // The boxes did draw something.
        const CArgbImage empty = [&] {
            renderer.SetupFrame(CFrameRequest::Output(kFrame, kFrame, kBackground));
            return Frame();
        }();
        EXPECT_EQ(batched.ComparePixels(empty), 0) << c.seed;
    }
}

TEST_F(OverlayGL, CircleSegmentsStayWithinHalfAPixel) {
    struct Case {
        int radius, segments;
    };
    // 3.1415925 / acos(1 - 0.5 / r): just below 3 for r = 1, 9.9 for 10,
    // 31.4 for 100; radii below 1 draw as 1.
    const Case cases[] = {{1, 3}, {10, 10}, {100, 32}, {0, 3}, {-4, 3}};
    for (const Case& c : cases) {
        const std::vector<CFPoint> lines =
            FeedbackLines([&] { GLDrawCircle(CFPoint(128, 128), c.radius, 0xFFFFFFFF, 0); });
        // Feedback gives two vertices for each segment, so radius 10 yields 20.
        EXPECT_EQ(lines.size(), size_t(2 * c.segments)) << c.radius;
        const float r = float(c.radius < 1 ? 1 : c.radius);
        for (const CFPoint& p : lines)
            EXPECT_NEAR(FPointDistance(p, CFPoint(128, 128)), r, 1e-3f * r);
        // Closed: the last segment ends where the first began.
        ASSERT_FALSE(lines.empty());
        EXPECT_NEAR(lines.back().x, lines.front().x, 1e-3);
        EXPECT_NEAR(lines.back().y, lines.front().y, 1e-3);
    }
}

TEST_F(OverlayGL, ArcIsDrawnAsItsFlattenedPieces) {
    std::vector<CFPoint> pieces;
    FlattenArc(CFPoint(150, 100), CFPoint(100, 150), 50, CFPoint(100, 100), pieces);
    const std::vector<CFPoint> lines = FeedbackLines([] {
        GLDrawArc(50, CFPoint(100, 100), CFPoint(150, 100), CFPoint(100, 150), 0xFFFFFFFF, 0);
    });
    // FlattenArc lists both ends of each piece, as the feedback does, so the two lists match index
    // by index; only y has to be flipped.
    ASSERT_EQ(lines.size(), pieces.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_NEAR(lines[i].x, pieces[i].x, 1e-3);
        EXPECT_NEAR(lines[i].y, float(kFrame) - pieces[i].y, 1e-3);
    }
}

TEST_F(OverlayGL, BezierStripFollowsTheFlattenedSegments) {
    // Two segments and one stray point, which is not drawn.
    const POINT points[] = {{10, 200},  {40, 100},  {80, 100},  {110, 200},
                            {140, 250}, {170, 250}, {200, 150}, {230, 10}};
    // Neighbouring segments share an end point: points 0 to 3 form the first, 3 to 6 the second,
    // and point 7 is left over. Each segment's end point is appended by hand after its flattened
    // points.
    std::vector<CFPoint> expected = {PointToFPoint(points[0])};
    for (int i = 0; i < 6; i += 3) {
        const CFPoint segment[4] = {PointToFPoint(points[i]), PointToFPoint(points[i + 1]),
                                    PointToFPoint(points[i + 2]), PointToFPoint(points[i + 3])};
        FlattenBezierSegment(segment, expected);
        expected.push_back(segment[3]);
    }
    const std::vector<CFPoint> lines =
        FeedbackLines([&] { GLDrawBezierStrip(points, 8, 0xFFFFFFFF, 0); });
    // A strip through n points has n - 1 lines with two vertices each.
    ASSERT_EQ(lines.size(), 2 * (expected.size() - 1));
    for (size_t i = 0; i + 1 < expected.size(); ++i) {
        EXPECT_NEAR(lines[2 * i].x, expected[i].x, 1e-3) << i;
        EXPECT_NEAR(lines[2 * i].y, float(kFrame) - expected[i].y, 1e-3) << i;
        EXPECT_NEAR(lines[2 * i + 1].x, expected[i + 1].x, 1e-3) << i;
    }
    // The normal mode must leave blending off, as it found it.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // Inverting switches blending on, so that drawing twice restores.
    const CArgbImage before = Frame();
    // Seven points are exactly two segments. The feedback pass above rasterised nothing, so the
    // frame still holds the plain background here.
    GLDrawBezierStrip(points, 7, 0xFFFFFFFF, 1);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(Frame().ComparePixels(before), 0);
    GLDrawBezierStrip(points, 7, 0xFFFFFFFF, 1);
    EXPECT_EQ(Frame().ComparePixels(before), 1);
    glDisable(GL_BLEND);
    // A segment needs four points; three draw nothing.
    EXPECT_TRUE(FeedbackLines([&] { GLDrawBezierStrip(points, 3, 0xFFFFFFFF, 0); }).empty());
}

TEST_F(OverlayGL, TransformHandleSquaresGrowWithTheHandleScale) {
    CTransformHandles handles;
    CFRect rect;
    rect.SetRect(50, 100, 150, 140);
    handles.SetRect(rect);
    // With the outline off, the feedback buffer holds the handle squares' lines alone, which the
    // fixed index arithmetic below relies on.
    handles.showOutline = 0;
    for (double scale : {1.0, 2.0}) {
        SetHandleScale(scale);
        const std::vector<CFPoint> lines = FeedbackLines([&] {
            GLDrawTransformHandles(handles, CMatrix3(), POINT{0, 0}, nullptr);
        });
        // The handle scale outlives the drawing call, so it is put back before the first ASSERT,
        // which could leave the test early and pass a scale of 2 on to later tests.
        SetHandleScale(1);
        // Nine squares of four lines; the first is the top-left corner's,
        // the fifth the rotation handle's.
        ASSERT_EQ(lines.size(), size_t(9 * 8)) << scale;
        const auto bounds = [&](int square) {
            CFRect b;
            // Starts inside out, so that the first vertex replaces all four sides. Since window y
            // runs upwards, top holds the smallest y here and Height() stays positive.
            b.SetRect(1e9f, 1e9f, -1e9f, -1e9f);
            for (int i = square * 8; i < square * 8 + 8; ++i) {
                b.left = std::min(b.left, lines[size_t(i)].x);
                b.right = std::max(b.right, lines[size_t(i)].x);
                b.top = std::min(b.top, lines[size_t(i)].y);
                b.bottom = std::max(b.bottom, lines[size_t(i)].y);
            }
            return b;
        };
        const float side = float(6 * scale);
        const CFRect corner = bounds(0);
        EXPECT_NEAR(corner.Width(), side, 1e-3) << scale;
        EXPECT_NEAR(corner.Height(), side, 1e-3) << scale;
        EXPECT_NEAR(corner.CenterPoint().x, 50, 1e-3) << scale;
        EXPECT_NEAR(corner.CenterPoint().y, float(kFrame) - 100, 1e-3) << scale;
        const CFRect lever = bounds(4);
        EXPECT_NEAR(lever.Width(), side, 1e-3) << scale;
        // The rotation handle's distance from the right edge grows with the scale as well as its
        // size: its centre is at x 165 for scale 1 and 180 for scale 2.
        EXPECT_NEAR(lever.CenterPoint().x, float(150 + 15 * scale), 1e-3) << scale;
    }
}

TEST_F(OverlayGL, EmptyListsDrawNothing) {
    EXPECT_TRUE(FeedbackLines([] { GLDrawXorPolyline({}); }).empty());
    EXPECT_TRUE(FeedbackLines([] { GLDrawMarchingAnts({}, 1, 0); }).empty());
    EXPECT_TRUE(FeedbackLines([] { GLDrawMarchingAntsOpen({}, 0, 0); }).empty());
}

// Pixel k along the first segment of the outline is white when bit k mod 16
// of the pattern is set (the stipple starts at the pattern's lowest bit) and
// black otherwise.
void ExpectDashes(const CArgbImage& frame, int row, int from, int to, int start, uint16_t pattern) {
    for (int x = from; x < to; ++x) {
        // With start 10 and pattern 0x0F0F, x 14 reads bit 4, which is clear, so black; x 18 reads
        // bit 8, which is set, so white. The first x must not lie before start, or the shift count
        // would be negative.
        const bool white = (pattern >> ((x - start) % 16)) & 1;
        EXPECT_EQ(frame.Row(row)[x], white ? 0xFFFFFFFFu : 0xFF000000u) << x;
    }
}

TEST_F(OverlayGL, MarchingAntsCrawlWithThePhase) {
    struct Case {
        int phase;
        uint16_t pattern;
    };
    // 0x0F0F rotated right by phase mod 16.
    const Case cases[] = {{0, 0x0F0F}, {1, 0x8787}, {4, 0xF0F0}, {17, 0x8787}, {-1, 0x1E1E}};
    for (const Case& c : cases) {
        renderer.SetupFrame(CFrameRequest::Output(kFrame, kFrame, kBackground));
        glMatrixMode(GL_MODELVIEW);
        // The closed outline starts with the segment from the last point to
        // the first: row 3, from x 10 to 50.
        GLDrawMarchingAnts({CFPoint(50.5f, 3.5f), CFPoint(30.5f, 40.5f), CFPoint(10.5f, 3.5f)}, 1,
                           c.phase);
        // Four pixels at either end are skipped, because the other two edges meet this one there
        // and may overwrite its dashes.
        ExpectDashes(Frame(), 3, 14, 46, 10, c.pattern);
        // Stippling is global state: left on, or left with a dashed pattern, it could break up
        // lines drawn later.
        EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
        GLint pattern = 0;
        glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &pattern);
        EXPECT_EQ(pattern, 0xFFFF);
    }
    renderer.SetupFrame(CFrameRequest::Output(kFrame, kFrame, kBackground));
    glMatrixMode(GL_MODELVIEW);
    GLDrawMarchingAntsOpen({CFPoint(20.5f, 8.5f), CFPoint(80.5f, 8.5f)}, 1, 1);
    // An open outline has no closing edge to cross the row, so the dashes are checked from the
    // very first pixel.
    ExpectDashes(Frame(), 8, 20, 80, 20, 0x8787);
}

TEST_F(OverlayGL, StillAntsInvertTheOutline) {
    glEnable(GL_BLEND);
    const std::vector<CFPoint> outline = {CFPoint(10.5f, 10.5f), CFPoint(60.5f, 10.5f),
                                          CFPoint(60.5f, 40.5f)};
    // The second argument of 0 selects the still form; the phase of 3 must then have no effect.
    GLDrawMarchingAnts(outline, 0, 3);
    const CArgbImage once = Frame();
    // The range stays clear of the corners at x 10 and 60, where two edges may cover the same
    // pixel and cancel each other's inversion.
    for (int x = 14; x < 56; ++x)
        EXPECT_EQ(once.Row(10)[x], 0x00CC9966u) << x; // no dashes: every pixel inverted
    GLDrawMarchingAnts(outline, 0, 3);
    EXPECT_EQ(Frame().Row(10)[30], kBackground);
    glDisable(GL_BLEND);
}

} // namespace
