/*
 * Checks the box with handles used to move, scale and turn content. The box is kept as an unturned
 * rectangle plus an angle, while a matrix gathers what the drags have done to the content;
 * MapPoint applies that matrix. HitTest picks a handle, whose number then selects a cursor or goes
 * into DragHandle, and RotateByDrag changes the angle. The main rule under test is that rectangle,
 * angle and matrix stay in step, so mapped content fits the box after each drag. The handle scale
 * is global and outlives a test that changes it.
 */
#include "foundation/geometry/cursor.h"
#include "foundation/geometry/handle_scale.h"
#include "foundation/geometry/transform.h"
#include "foundation/geometry/transform_handles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

CTransformHandles Box(float l, float t, float r, float b, float angle = 0) {
    CTransformHandles h;
    CFRect rect;
    rect.SetRect(l, t, r, b);
    h.SetRect(rect);
    // The angle must be set after SetRect, which puts it back to 0.
    h.angle = angle;
    return h;
}

void ExpectNear(const CFPoint& got, const CFPoint& want, float tolerance, const char* what) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
}

TEST(TransformHandles, StartsEmptyUnturnedWithIdentity) {
    const CTransformHandles h;
    EXPECT_EQ(h.angle, 0);
    EXPECT_EQ(h.rect.Width(), 0);
    EXPECT_EQ(h.rect.left, 0);
    EXPECT_EQ(h.handleWidth, 6);
    EXPECT_EQ(h.handleHeight, 6);
    EXPECT_EQ(h.showOutline, 1);
    CFPoint out;
    h.MapPoint(CFPoint(3, -4), out);
    EXPECT_EQ(out, CFPoint(3, -4));
}

TEST(TransformHandles, SetRectTurnsBackButKeepsTheMatrix) {
    CTransformHandles h = Box(0, 0, 10, 10, 30);
    h.matrix.SetTranslation(CFPoint(5, 0));
    CFRect r;
    r.SetRect(1, 2, 3, 4);
    h.SetRect(r);
    EXPECT_EQ(h.angle, 0);
    EXPECT_EQ(h.rect, r);
    EXPECT_EQ(h.matrix.MapPoint(CFPoint(0, 0)), CFPoint(5, 0));
    h.Offset(POINT{10, -2});
    EXPECT_EQ(h.rect.left, 11);
    EXPECT_EQ(h.rect.bottom, 2);
}

// Handles 0 to 3 are the corners clockwise from the top left, 4 is the rotation handle 15 units
// right of the right edge, and 5 to 8 are the middles of the top, right, bottom and left edges.
TEST(TransformHandles, HandlePointsOfAnUnturnedBox) {
    const CTransformHandles h = Box(0, 0, 100, 40);
    CFPoint p[9];
    h.ComputeHandlePoints(p, nullptr);
    const CFPoint want[9] = {{0, 0},  {100, 0},  {100, 40}, {0, 40}, {115, 20},
                             {50, 0}, {100, 20}, {50, 40},  {0, 20}};
    for (int i = 0; i < 9; ++i)
        ExpectNear(p[i], want[i], 1e-4f, "handle");
}

TEST(TransformHandles, RotationHandleKeepsFifteenScreenPixels) {
    CViewTransform view;
    view.SetZoom(2);
    const CTransformHandles h = Box(0, 0, 100, 40);
    CFPoint p[9];
    h.ComputeHandlePoints(p, &view);
    // At zoom 2, 15 screen pixels are 7.5 units, so the handle is at 100 + 7.5.
    ExpectNear(p[4], CFPoint(107.5f, 20), 1e-3f, "zoomed rotation handle");
}

TEST(TransformHandles, HitTestFindsHandlesThenTheInside) {
    const CTransformHandles h = Box(0, 0, 100, 40);
    const CMatrix3 identity;
    struct Case {
        POINT p;
        int result, handle;
    };
    // A result of 1 with handle -1 means the inside of the box. A 6-pixel square reaches from 3
    // before its handle to 2 after it, which is why (-3, -3) hits and (3, 0) does not. Handles win
    // over the inside, as (50, 1) shows, and the gap before the rotation handle at (107, 20) is a
    // miss.
    const Case cases[] =
        {
            {{0, 0}, 1, 0},
            {{-3, -3}, 1, 0},
            {{2, 2}, 1, 0},
            {{3, 0}, 0, -1}, // past the square, on the edge: not inside
            {{100, 40}, 1, 2},
            {{115, 20}, 1, 4},
            {{50, 1}, 1, 5},
            {{98, 21}, 1, 6},
            {{30, 30}, 1, -1},
            {{50, 20}, 1, -1}, // the centre, on the diagonal {{-10, 20}, 0, -1},
            {{107, 20}, 0, -1},
        };
    for (const Case& c : cases) {
        // No handle has this number, so a miss has to write -1 itself.
        int handle = 99;
        EXPECT_EQ(h.HitTest(identity, c.p, handle, nullptr), c.result) << c.p.x << "," << c.p.y;
        EXPECT_EQ(handle, c.result ? c.handle : -1) << c.p.x << "," << c.p.y;
    }
}

TEST(TransformHandles, HandleScaleDoublesTheSquaresAndTheRotationHandleDistance) {
    const CTransformHandles h = Box(0, 0, 100, 40);
    struct Case {
        double scale;
        POINT p;
        int handle; // -1: not a handle
    };
    // At scale 2 the 6-pixel squares are 12 wide: -6 .. 5 about the handle.
    const Case cases[] = {
        {1, {-3, -3}, 0},  {1, {-4, -4}, -1},  {1, {2, 2}, 0},    {1, {3, 3}, -1},
        {2, {-6, -6}, 0},  {2, {-7, -7}, -1},  {2, {5, 5}, 0},    {2, {6, 6}, -1},
        {1, {115, 20}, 4}, {1, {130, 20}, -1}, {2, {130, 20}, 4}, {2, {123, 20}, -1},
        {2, {135, 25}, 4}, {2, {136, 26}, -1},
    };
    for (const Case& c : cases) {
        SetHandleScale(c.scale);
        int handle = 99;
        h.HitTest(CMatrix3(), c.p, handle, nullptr);
        EXPECT_EQ(handle, c.handle) << c.scale << ": " << c.p.x << "," << c.p.y;
    }
    // Zoomed in by 2 the canvas distance, 30 pixels at scale 2, is 15 units.
    CViewTransform view;
    view.SetZoom(2);
    CFPoint p[9];
    h.ComputeHandlePoints(p, &view);
    // Puts the global scale back before the last check, since other tests count on 1. The points
    // above were already computed at scale 2.
    SetHandleScale(1);
    ExpectNear(p[4], CFPoint(115, 20), 1e-3f, "zoomed rotation handle at scale 2");
}

TEST(TransformHandles, HitTestFollowsTheTurnAndTheWindowMatrix) {
    // Square of side 100 about (50, 50) turned by 45 degrees: a diamond.
    const CTransformHandles h = Box(0, 0, 100, 100, 45);
    CMatrix3 toWindow;
    toWindow.SetTranslation(CFPoint(1000, 0));
    int handle = 0;
    // The half diagonal is 50 * sqrt(2), about 70.7, so the turned top-left corner is at (1050,
    // -20.7) in the window. The point 65 to the right is inside the diamond but still short of the
    // corner's square there.
    EXPECT_EQ(h.HitTest(toWindow, POINT{1050, 50 - 70}, handle, nullptr), 1); // turned top-left
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(h.HitTest(toWindow, POINT{1050 + 65, 50}, handle, nullptr), 1);
    EXPECT_EQ(handle, -1);
    // Inside the unturned square but outside the diamond.
    EXPECT_EQ(h.HitTest(toWindow, POINT{1005, 5}, handle, nullptr), 0);
    // Without the window matrix the box sits at its scene place.
    EXPECT_EQ(h.HitTest(CMatrix3(), POINT{1050, 50}, handle, nullptr), 0);
    EXPECT_EQ(h.HitTest(CMatrix3(), POINT{50, 50}, handle, nullptr), 1);
    EXPECT_EQ(handle, -1);
}

// The cursor follows the direction in which the handle is seen after the turn. The right handle
// gives west-east at 0, but on a box turned by 45 degrees clockwise it points down and to the
// right, so it gets the northwest-southeast cursor. The rotation handle and the inside have
// cursors of their own.
TEST(TransformHandles, CursorsFollowHandleAndAngle) {
    struct Case {
        float angle;
        int result, handle;
        std::optional<CursorShape> shape;
    };
    const Case cases[] = {
        {0, 1, 0, CursorShape::SizeNorthWestSouthEast},
        {0, 1, 1, CursorShape::SizeNorthEastSouthWest},
        {0, 1, 5, CursorShape::SizeNorthSouth},
        {0, 1, 8, CursorShape::SizeWestEast},
        {45, 1, 6, CursorShape::SizeNorthWestSouthEast},
        {90, 1, 6, CursorShape::SizeNorthSouth},
        {30, 1, 4, CursorShape::Rotate},
        {0, 1, -1, CursorShape::SizeAll},
        // Off the box: no cursor of its own.
        {0, 0, -1, std::nullopt},
    };
    for (const Case& c : cases) {
        const CTransformHandles h = Box(0, 0, 10, 10, c.angle);
        EXPECT_EQ(h.HandleCursor(c.result, c.handle), c.shape) << c.handle << " at " << c.angle;
    }
}

// Each cursor covers 45 degrees about its direction, and opposite directions share one, so angles
// repeat after 180. Here 45 means up and to the right, the opposite sense to the box's clockwise
// angle. The boundary at 22.5 belongs to the diagonal.
TEST(SizeCursor, DirectionsMapToTheFourCursors) {
    struct Case {
        float angle;
        CursorShape shape;
    };
    const Case cases[] = {
        {0, CursorShape::SizeWestEast},
        {180, CursorShape::SizeWestEast},
        {22.5f, CursorShape::SizeNorthEastSouthWest},
        {45, CursorShape::SizeNorthEastSouthWest},
        {90, CursorShape::SizeNorthSouth},
        {135, CursorShape::SizeNorthWestSouthEast},
        {-45, CursorShape::SizeNorthWestSouthEast},
        {720 + 90, CursorShape::SizeNorthSouth},
        {-3600 + 1, CursorShape::SizeWestEast},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSizeCursorForAngle(c.angle), c.shape) << c.angle;
    // Whatever comes of these, it comes at once.
    GetSizeCursorForAngle(std::numeric_limits<float>::quiet_NaN());
    // A float this large does not change when 360 is subtracted, so reducing the angle in repeated
    // steps would never end.
    GetSizeCursorForAngle(1e30f);
}

TEST(TransformHandles, DraggingTheRightEdgeScalesFromTheLeft) {
    CTransformHandles h = Box(0, 0, 100, 40);
    h.DragHandle(6, POINT{100, 20}, POINT{110, 20}, CMatrix3());
    EXPECT_EQ(h.rect.left, 0);
    EXPECT_EQ(h.rect.right, 110);
    EXPECT_EQ(h.rect.top, 0);
    EXPECT_EQ(h.rect.bottom, 40);
    CFPoint out;
    h.MapPoint(CFPoint(50, 10), out);
    // The left edge stays fixed and the width grows by 110 / 100, so x = 50 goes to 55.
    ExpectNear(out, CFPoint(55, 10), 1e-4f, "scaled x only");
}

TEST(TransformHandles, ContentFollowsTheBoxAtAnyAngle) {
    // After every drag step the old corners, mapped through the matrix, must
    // be the new box's corners.
    for (float angle : {0.0f, 30.0f, -75.0f, 180.0f}) {
        // Handle 4 is left out because it turns the box instead of scaling it.
        for (int handle : {0, 1, 2, 3, 5, 6, 7, 8}) {
            CTransformHandles h = Box(20, 10, 120, 70, angle);
            CFPoint before[9], after[9];
            h.ComputeHandlePoints(before, nullptr);
            // The drag is small against the 100 by 60 box, so no side crosses its opposite. A
            // crossing would mirror the content, and corner i would no longer map to corner i.
            h.DragHandle(handle, POINT{0, 0}, POINT{7, -4}, CMatrix3());
            h.ComputeHandlePoints(after, nullptr);
            EXPECT_NEAR(h.angle, angle, 1e-6);
            for (int i = 0; i < 4; ++i) {
                CFPoint moved;
                h.MapPoint(before[i], moved);
                ExpectNear(moved, after[i], 2e-3f, "corner");
            }
        }
    }
}

TEST(TransformHandles, DragAcrossTheOppositeSideMirrors) {
    CTransformHandles h = Box(0, 0, 100, 40);
    // The right edge goes from 100 to -50, a factor of -0.5 about the left edge. The rectangle is
    // put back in order as -50 to 0, so the mirroring survives only in the matrix.
    h.DragHandle(6, POINT{100, 20}, POINT{-50, 20}, CMatrix3());
    EXPECT_EQ(h.rect.left, -50);
    EXPECT_EQ(h.rect.right, 0);
    CFPoint out;
    h.MapPoint(CFPoint(100, 5), out);
    ExpectNear(out, CFPoint(-50, 5), 1e-4f, "mirrored about the left edge");
}

TEST(TransformHandles, DragToNoWidthIsRefused) {
    CTransformHandles h = Box(0, 0, 100, 40);
    // A width of 0 would flatten the content for good, as no later factor could widen it again.
    // Neither rectangle nor matrix may change.
    h.DragHandle(6, POINT{100, 20}, POINT{0, 20}, CMatrix3());
    EXPECT_EQ(h.rect.right, 100);
    CFPoint out;
    h.MapPoint(CFPoint(80, 30), out);
    EXPECT_EQ(out, CFPoint(80, 30));
    // A box already flat in y may still be widened.
    CTransformHandles line = Box(0, 5, 100, 5);
    // This handle scales x alone, so the zero height must neither block the drag nor be divided
    // by.
    line.DragHandle(6, POINT{100, 5}, POINT{150, 5}, CMatrix3());
    EXPECT_EQ(line.rect.right, 150);
    line.MapPoint(CFPoint(100, 5), out);
    ExpectNear(out, CFPoint(150, 5), 1e-4f, "flat box");
}

TEST(TransformHandles, SpaceMatrixWrapsTheStep) {
    // The caller's points live 1000 units left of the box's frame.
    CTransformHandles h = Box(0, 0, 100, 40);
    CMatrix3 space;
    space.SetTranslation(CFPoint(1000, 0));
    // The matrix leads from the caller's frame to the box's. Point (-950, 10) becomes (50, 10),
    // the doubled width takes it to (100, 10), and the way back gives (-900, 10).
    h.DragHandle(6, POINT{100, 20}, POINT{200, 20}, space);
    CFPoint out;
    h.MapPoint(CFPoint(-950, 10), out); // the box's (50, 10)
    ExpectNear(out, CFPoint(-900, 10), 1e-2f, "through space");
}

TEST(TransformHandles, RotateByDragTurnsAboutTheCentre) {
    CTransformHandles h = Box(0, 0, 100, 100);
    h.RotateByDrag(POINT{100, 50}, POINT{50, 100}, POINT{0, 0}, CMatrix3());
    EXPECT_NEAR(h.angle, 90, 1e-3);
    CFPoint out;
    h.MapPoint(CFPoint(100, 50), out);
    ExpectNear(out, CFPoint(50, 100), 1e-3f, "quarter turn clockwise on screen");
    // A sweep of 135 degrees turns by the arcsine's 45.
    CTransformHandles wide = Box(0, 0, 100, 100);
    // Seen from the centre the drag goes from (50, 0) to (-50, 50). The sine of the sweep is 2500
    // / (50 * 70.7), about 0.707, and the arcsine cannot tell 135 degrees from 45.
    wide.RotateByDrag(POINT{100, 50}, POINT{0, 100}, POINT{0, 0}, CMatrix3());
    EXPECT_NEAR(wide.angle, 45, 1e-3);
}

TEST(TransformHandles, RotateFromThePivotItselfDoesNothing) {
    CTransformHandles h = Box(0, 0, 100, 100, 10);
    // The drag starts at the centre, so there is no starting direction to measure an angle from,
    // and the vector's length of 0 must not be divided by.
    h.RotateByDrag(POINT{50, 50}, POINT{80, 20}, POINT{0, 0}, CMatrix3());
    EXPECT_EQ(h.angle, 10);
    CFPoint out;
    h.MapPoint(CFPoint(7, 9), out);
    ExpectNear(out, CFPoint(7, 9), 1e-4f, "no turn");
    // Pivot moved off the centre: the angle is measured about it.
    h.RotateByDrag(POINT{60, 50}, POINT{50, 60}, POINT{-50, -50}, CMatrix3());
    EXPECT_TRUE(std::isfinite(h.angle));
}

} // namespace
