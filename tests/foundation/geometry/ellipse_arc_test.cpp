/*
 * Covers elliptical arcs from the raw pieces up to the interactive drag that draws them.
 * CEllipseArcBuilder yields curve points and tangent meeting points by turns; the tests check
 * these against the ellipse equation, then check the paths, polygons and rubber band strokes for
 * the same kind of arc. Drawing and dragging run without a real window: CRecordingDC turns strokes
 * into text, and CScriptedWindow feeds prepared messages while it simulates the mouse capture.
 * Strokes are grouped by pen selection, so a pen must be selected before anything is drawn, and
 * the drag tests can compare whole drawings.
 */
#include "foundation/geometry/arc_rubber_band.h"
#include "foundation/geometry/bezier_curve.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/geometry/ellipse_arc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Distance from p to the ellipse x^2/rx^2 + y^2/ry^2 = 1 along the ray from
// the centre through p (the measure the piece acceptance uses).
double EllipseError(const CFPoint& p, double rx, double ry) {
    // f is the factor by which p lies outside the ellipse, so p / f is the point of the ellipse on
    // the same ray. For radius 50 and p = (51, 0), f is 1.02 and the error 1. p must not be the
    // centre, where f is 0 and no ray exists.
    const double f = std::sqrt(double(p.x) * p.x / (rx * rx) + double(p.y) * p.y / (ry * ry));
    return std::hypot(double(p.x), double(p.y)) * std::fabs(1.0 - 1.0 / f);
}

// Dividing by the radii first gives the ellipse's own parameter, not the angle seen from the
// centre. With radii 200 and 40 the point (141.4, 28.3) is at 45 degrees, though it is seen at
// about 11.3. Results lie between -180 and 180, so callers compare them modulo 360.
double AngleOf(const CFPoint& p, double rx, double ry) {
    return std::atan2(p.y / ry, p.x / rx) * 180.0 / kPi;
}

std::vector<CFPoint> BuildArc(int rx, int ry, float start, float end) {
    std::vector<CFPoint> arc;
    CEllipseArcBuilder builder;
    builder.Build(rx, ry, start, end, arc);
    return arc;
}

TEST(EllipseArcBuilder, FullCircleOfRadius50HasPiecesOf2_8125Degrees) {
    const std::vector<CFPoint> arc = BuildArc(50, 50, 0, 360);
    // 128 pieces of 360 / 128 = 2.8125 degrees share their end points: 129 points on the curve and
    // 128 between them.
    ASSERT_EQ(arc.size(), 2u * 128 + 1);
    for (size_t k = 0; k <= 128; ++k) {
        const CFPoint& p = arc[2 * k];
        EXPECT_LT(EllipseError(p, 50, 50), 1e-3) << "P" << k;
        const double expected = std::remainder(k * 2.8125, 360.0);
        // The difference is reduced modulo 360 once more because half way round, at k = 64,
        // rounding decides whether AngleOf answers 180 or -180.
        EXPECT_NEAR(std::remainder(AngleOf(p, 50, 50) - expected, 360.0), 0.0, 1e-3) << "P" << k;
    }
}

struct ArcCase {
    int rx, ry;
    float start, end;
};

class EllipseArcCases : public ::testing::TestWithParam<ArcCase> {};

// Every piece is a quadratic whose end points lie on the ellipse and whose
// middle point is the meeting point of their tangents, within 0.05 of the
// ellipse unless the piece spans under 1 degree; the end points walk from
// start to end without turning back.
TEST_P(EllipseArcCases, PiecesFollowTheEllipseFromStartToEnd) {
    const ArcCase c = GetParam();
    const std::vector<CFPoint> arc = BuildArc(c.rx, c.ry, c.start, c.end);
    ASSERT_GE(arc.size(), 3u);
    // n pieces take 2n + 1 points: even indices are on the ellipse, odd ones are the middle points
    // of the pieces.
    ASSERT_EQ(arc.size() % 2, 1u);
    const double rx = c.rx, ry = c.ry;
    const size_t pieces = arc.size() / 2;
    // An end below the start means walking backwards; multiplying by the sign lets one comparison
    // serve both ways.
    const double direction = c.end >= c.start ? 1.0 : -1.0;
    // Ellipse angles of the P, unwrapped into one run from the start angle.
    std::vector<double> angles{c.start};
    EXPECT_NEAR(std::remainder(AngleOf(arc[0], rx, ry) - c.start, 360.0), 0.0, 0.01);
    for (size_t k = 1; k <= pieces; ++k) {
        const double a = AngleOf(arc[2 * k], rx, ry);
        // Adds the shortest turn from the previous angle. After 179 a reading of -178 differs by
        // -357, which reduces to 3 and gives 182. This holds as long as a piece spans less than
        // 180 degrees.
        angles.push_back(angles.back() + std::remainder(a - angles.back(), 360.0));
        EXPECT_GT((angles[k] - angles[k - 1]) * direction, 0.0) << "P" << k;
    }
    // Compared without reduction modulo 360, so an arc of 720 degrees must really go round twice.
    EXPECT_NEAR(angles.back(), c.end, 0.01);
    for (size_t k = 0; k <= pieces; ++k)
        EXPECT_LT(EllipseError(arc[2 * k], rx, ry), 1e-3 * std::max(rx, ry)) << "P" << k;
    for (size_t k = 0; k < pieces; ++k) {
        const CFPoint p0 = arc[2 * k], q = arc[2 * k + 1], p1 = arc[2 * k + 2];
        // q lies on both tangents: q - P is parallel to the tangent at P,
        // whose direction is (-y / ry^2, x / rx^2) up to scale.
        for (const CFPoint& p : {p0, p1}) {
            const double tx = -p.y / (ry * ry), ty = p.x / (rx * rx);
            const double dx = q.x - p.x, dy = q.y - p.y;
            // The cross product divided by the tangent's length is the distance of q from the
            // tangent line at p, so the 0.01 is in the same unit as the radii.
            EXPECT_NEAR((dx * ty - dy * tx) / std::hypot(tx, ty), 0.0, 0.01) << "Q" << k;
        }
        if (std::fabs(angles[k + 1] - angles[k]) >= 1.0) {
            EXPECT_LT(EllipseError(q, rx, ry), 0.0501) << "Q" << k;
        }
    }
}

// Besides plain arcs the list has a backward one (200 to 30), one that crosses 360, one of half a
// degree that is exempt from the middle point check, and one of two full turns.
INSTANTIATE_TEST_SUITE_P(Arcs, EllipseArcCases,
                         ::testing::Values(ArcCase{50, 50, 0, 360}, ArcCase{200, 40, 0, 360},
                                           ArcCase{3, 7, 0, 360}, ArcCase{60, 30, 30, 200},
                                           ArcCase{60, 30, 200, 30}, ArcCase{80, 80, 0, 90},
                                           ArcCase{80, 80, 350, 370}, ArcCase{25, 90, 10, 10.5f},
                                           ArcCase{500, 500, 0, 720}));

TEST(EllipseArcBuilder, ArcUnderOneDegreeIsOnePiece) {
    const std::vector<CFPoint> arc = BuildArc(1000, 1000, 10, 10.9f);
    // One piece is start, middle and end point; a single halving would already give five points.
    EXPECT_EQ(arc.size(), 3u);
}

TEST(EllipseArcBuilder, HalfAngleSignsFollowTheQuadrantOfTheMiddleAngle) {
    struct Case {
        float s, e;
    };
    // The middle angles reach all four quadrants: 180 to 300 gives 240, where cosine and sine are
    // both negative, and 400 to 520 gives 460, the same as 100, where only the cosine is. Spans
    // past 360 and a backward one are included.
    for (const Case c : {Case{0, 90}, Case{90, 180}, Case{180, 300}, Case{300, 360}, Case{350, 370},
                         Case{400, 520}, Case{500, 700}, Case{90, 0}}) {
        const float r = float(kPi) / 180.0f;
        float ch = 0, sh = 0;
        const float h = (c.s + c.e) * 0.5f;
        CEllipseArcBuilder::HalfAngle(h, std::cos(c.s * r), std::sin(c.s * r), std::cos(c.e * r),
                                      std::sin(c.e * r), ch, sh);
        // HalfAngle takes the middle angle in degrees but the ends as cosines and sines; the
        // library functions at the same angle serve as reference.
        EXPECT_NEAR(ch, std::cos(h * r), 1e-4) << c.s << ".." << c.e;
        EXPECT_NEAR(sh, std::sin(h * r), 1e-4) << c.s << ".." << c.e;
    }
}

TEST(EllipseArcBuilder, AnglesThatAreNotNumbersBuildNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(BuildArc(50, 50, nan, 90).empty());
    EXPECT_TRUE(BuildArc(50, 50, 0, inf).empty());
}

TEST(EllipseArcBuilder, HugeSpanStopsHalvingAtABoundedPieceCount) {
    const std::vector<CFPoint> arc = BuildArc(50, 50, 0, 1e9f);
    // 65536 is 2^16. Halving this span down to pieces under one degree would take 2^30 of them,
    // since 1e9 / 2^30 is about 0.93, so the bound has to come from a limit on the halving.
    EXPECT_LE(arc.size(), 2u * 65536 + 1);
    EXPECT_GT(arc.size(), 3u);
}

TEST(BuildEllipseArcPath, FullEllipseGives129NodesAroundTheCentre) {
    CBezierPath path;
    BuildEllipseArcPath(RECT{0, 0, 100, 100}, 0, 1, 360, path);
    // 128 pieces joined end to end give 129 nodes. The third argument asks for a pie, yet a full
    // turn gets no extra centre node.
    ASSERT_EQ(path.GetNodeCount(), 129);
    const CBezierNode& first = path.nodes.front();
    const CBezierNode& last = path.nodes.back();
    EXPECT_NEAR(first.anchor.x, last.anchor.x, 1e-3);
    EXPECT_NEAR(first.anchor.y, last.anchor.y, 1e-3);
    EXPECT_NEAR(first.anchor.x, 100, 1e-4);
    EXPECT_NEAR(first.anchor.y, 50, 1e-4);
    // The ends have no outside handle.
    EXPECT_EQ(first.inHandle, first.anchor);
    EXPECT_EQ(last.outHandle, last.anchor);
    // Each segment is the cubic of one piece: it stays on the circle.
    const std::vector<CFPoint> control = BuildControlPolygon(path.nodes, 0);
    // Neighbouring segments share an end point, so each starts three points after the last, and i
    // + 3 must still be a valid index.
    for (size_t i = 0; i + 3 < control.size(); i += 3) {
        for (float t : {0.25f, 0.5f, 0.75f}) {
            // EllipseError expects the ellipse around the origin, hence the shift by the centre.
            const CFPoint p = BezierPointAt(&control[i], t) - CFPoint(50, 50);
            EXPECT_LT(EllipseError(p, 50, 50), 0.05) << "segment " << i / 3 << " t " << t;
        }
    }
}

TEST(BuildEllipseArcPath, MovesTheArcToTheIntegerCentreOfAnOddRectangle) {
    CBezierPath path;
    // Sides 101 x 41: radii 50 and 20, centre (60, 40) after integer division.
    BuildEllipseArcPath(RECT{10, 20, 111, 61}, 90, 0, 0, path);
    ASSERT_GE(path.GetNodeCount(), 2);
    // The arc runs backwards from 90 to 0 degrees. Angle 90 lies at the larger y, 40 + 20 = 60,
    // and angle 0 at x = 60 + 50 = 110.
    EXPECT_NEAR(path.nodes.front().anchor.x, 60, 1e-4);
    EXPECT_NEAR(path.nodes.front().anchor.y, 60, 1e-4);
    EXPECT_NEAR(path.nodes.back().anchor.x, 110, 1e-4);
    EXPECT_NEAR(path.nodes.back().anchor.y, 40, 1e-4);
}

TEST(BuildEllipseArcPath, PieEndsAtTheCentreOnlyForAPartialArc) {
    CBezierPath pie;
    BuildEllipseArcPath(RECT{0, 0, 100, 60}, 0, 1, 90, pie);
    ASSERT_GE(pie.GetNodeCount(), 3);
    const CBezierNode& centre = pie.nodes.back();
    EXPECT_EQ(centre.anchor, CFPoint(50, 30));
    EXPECT_EQ(centre.inHandle, CFPoint(50, 30));
    EXPECT_EQ(centre.outHandle, CFPoint(50, 30));

    CBezierPath chord;
    BuildEllipseArcPath(RECT{0, 0, 100, 60}, 0, 0, 90, chord);
    // The same arc without the pie flag has exactly one node fewer, so the centre is the only
    // thing that flag adds.
    EXPECT_EQ(chord.GetNodeCount(), pie.GetNodeCount() - 1);

    CBezierPath full;
    BuildEllipseArcPath(RECT{0, 0, 100, 100}, 0, 1, 360, full);
    EXPECT_EQ(full.GetNodeCount(), 129);
}

TEST(BuildEllipseArcPath, ArcUnderOneDegreeGivesTwoNodes) {
    CBezierPath path;
    BuildEllipseArcPath(RECT{0, 0, 400, 400}, 45, 0, 45.5f, path);
    EXPECT_EQ(path.GetNodeCount(), 2);
}

TEST(BuildEllipseArcPath, SidesOfOneOrLessAddNothing) {
    // The third rectangle has its right edge left of its left edge, a width of -40, and falls
    // under the same rule.
    for (const RECT r : {RECT{0, 0, 1, 100}, RECT{0, 0, 100, 1}, RECT{50, 50, 10, 90}}) {
        CBezierPath path;
        // A node placed beforehand shows that the path is neither extended nor cleared.
        path.AddNode(3, 4);
        BuildEllipseArcPath(r, 0, 1, 360, path);
        ASSERT_EQ(path.GetNodeCount(), 1);
        EXPECT_EQ(path.nodes[0].anchor, CFPoint(3, 4));
    }
}

TEST(BuildEllipsePolygon, FlattensTheFullEllipseAroundItsCentre) {
    // The point put in first must be gone afterwards: the front is expected at (300, 90), angle 0
    // of an ellipse with centre (200, 90) and radii 100 and 40.
    std::vector<CFPoint> polygon{CFPoint(1, 1)};
    BuildEllipsePolygon(RECT{100, 50, 300, 130}, polygon);
    // The path has 129 nodes, so more points than that means curves were subdivided and not just
    // replaced by chords between nodes.
    ASSERT_GT(polygon.size(), 129u);
    EXPECT_NEAR(polygon.front().x, 300, 1e-3);
    EXPECT_NEAR(polygon.front().y, 90, 1e-3);
    EXPECT_NEAR(polygon.back().x, polygon.front().x, 1e-3);
    EXPECT_NEAR(polygon.back().y, polygon.front().y, 1e-3);
    for (size_t i = 0; i < polygon.size(); ++i)
        EXPECT_LT(EllipseError(polygon[i] - CFPoint(200, 90), 100, 40), 0.06) << i;
}

TEST(BuildEllipsePolygon, SideOfOneLeavesThePointsUnchanged) {
    std::vector<CFPoint> polygon{CFPoint(1, 2), CFPoint(3, 4)};
    BuildEllipsePolygon(RECT{0, 0, 1, 50}, polygon);
    ASSERT_EQ(polygon.size(), 2u);
    EXPECT_EQ(polygon[1], CFPoint(3, 4));
}

// Records the strokes of every pen selection as one text per stroke.
class CRecordingDC : public IRubberBandDC {
public:
    // Opens a new entry in draws even if no stroke follows. An empty entry therefore means that a
    // pen was selected and nothing drawn, which several tests rely on. Selecting twice without a
    // restore fails.
    void SelectDottedXorPen(uint32_t colour) override {
        EXPECT_FALSE(selected);
        selected = true;
        draws.emplace_back();
        colours.push_back(colour);
    }
    void RestorePen() override {
        EXPECT_TRUE(selected);
        selected = false;
    }
    void MoveTo(const POINT& p) override { Add("M", p); }
    void LineTo(const POINT& p) override { Add("L", p); }
    void BezierTo(const POINT& a, const POINT& b, const POINT& e) override {
        // Add starts the text with the first control point and the other two points are appended
        // to it, so a curve counts as one stroke.
        Add("C", a);
        draws.back().back() += Text(b) + Text(e);
    }

    bool selected = false;
    std::vector<std::vector<std::string>> draws;
    std::vector<uint32_t> colours;

private:
    static std::string Text(const POINT& p) {
        return " " + std::to_string(p.x) + "," + std::to_string(p.y);
    }
    // Writes into the entry of the latest pen selection, so SelectDottedXorPen must have been
    // called at least once before.
    void Add(const char* op, const POINT& p) {
        EXPECT_TRUE(selected) << "drawing without the XOR pen";
        draws.back().push_back(op + Text(p));
    }
};

TEST(DrawArcRubberBand, ClosesPartialArcsByChordOrRadii) {
    struct Case {
        float start, end;
        int pie;
        // A chord is one line back to the start (100, 50); a pie goes through the centre (50, 50)
        // first; a full turn needs no closing line.
        std::vector<std::string> tail; // the strokes after the last curve
    };
    const std::vector<Case> cases = {
        {0, 360, 1, {}},
        {0, 90, 0, {"L 100,50"}},
        {0, 90, 1, {"L 50,50", "L 100,50"}},
    };
    for (const Case& c : cases) {
        CRecordingDC dc;
        DrawArcRubberBand(c.start, c.pie, c.end, dc, RECT{0, 0, 100, 100}, 0x123456);
        ASSERT_EQ(dc.draws.size(), 1u);
        EXPECT_FALSE(dc.selected);
        EXPECT_EQ(dc.colours[0], 0x123456u);
        const std::vector<std::string>& s = dc.draws[0];
        ASSERT_GE(s.size(), 2u);
        EXPECT_EQ(s[0], "M 100,50");
        // What remains after the opening move and the expected tail has to be curves, one per
        // piece: 128 for the full turn and 90 / 2.8125 = 32 for the quarter.
        const size_t curves = s.size() - 1 - c.tail.size();
        EXPECT_EQ(curves, c.end == 360 ? 128u : 32u) << c.start << ".." << c.end;
        for (size_t i = 1; i <= curves; ++i)
            EXPECT_EQ(s[i][0], 'C');
        EXPECT_EQ(std::vector<std::string>(s.begin() + 1 + curves, s.end()), c.tail);
    }
}

TEST(DrawArcRubberBand, SideOfOneDrawsNothing) {
    CRecordingDC dc;
    DrawArcRubberBand(0, 1, 90, dc, RECT{10, 10, 11, 60}, 0);
    // The pen is still selected and restored for a rectangle that is too thin, which leaves one
    // entry without strokes.
    ASSERT_EQ(dc.draws.size(), 1u);
    EXPECT_TRUE(dc.draws[0].empty());
    EXPECT_FALSE(dc.selected);
}

// Plays a script of messages while it holds the capture.
class CScriptedWindow : public IDragTrackWindow {
public:
    IRubberBandDC& GetClientDC() override { return dc; }
    void SetCapture() override {
        EXPECT_FALSE(captured);
        captured = true;
        ++captures;
    }
    bool HasCapture() const override { return captured; }
    // Hands out the script in order. Reading past its end fails the test but still answers with a
    // button release, so that the drag can finish.
    CDragEvent NextDragEvent() override {
        EXPECT_FALSE(script.empty()) << "the drag read past its last message";
        if (script.empty())
            return CDragEvent{EDragEvent::LeftButtonUp, POINT{0, 0}, false};
        const CDragEvent e = script.front();
        script.pop_front();
        // The capture goes while the last message is being delivered: the caller still gets that
        // message and finds the capture missing at its next check.
        if (loseCaptureWhenEmpty && script.empty())
            captured = false;
        return e;
    }
    void ReleaseCapture() override { captured = false; }

    static CDragEvent Move(int x, int y, bool shift = false) {
        return CDragEvent{EDragEvent::MouseMove, POINT{x, y}, shift};
    }

    CRecordingDC dc;
    std::deque<CDragEvent> script;
    bool captured = false;
    bool loseCaptureWhenEmpty = false;
    int captures = 0;
};

TEST(TrackShapeRect, EveryMoveErasesThePreviousFeedbackBeforeDrawingTheNext) {
    CScriptedWindow window;
    window.script = {CScriptedWindow::Move(60, 40),
                     {IDragTrackWindow::EDragEvent::Other, POINT{0, 0}, false},
                     CScriptedWindow::Move(90, 70),
                     {IDragTrackWindow::EDragEvent::LeftButtonUp, POINT{90, 70}, false}};
    RECT out{};
    TrackShapeRect(out, 0, 0, 360, POINT{10, 10}, window, 7, 0);
    EXPECT_EQ(out, (RECT{10, 10, 90, 70}));
    EXPECT_FALSE(window.captured);
    EXPECT_EQ(window.captures, 1);
    EXPECT_TRUE(window.script.empty());
    // Initial empty rectangle, then an erase and a draw per move.
    const auto& d = window.dc.draws;
    // One drawing before the first message plus two for each of the two moves makes five; the
    // unrelated message and the button release add none. XOR drawing removes a figure by repeating
    // it, so each erase must match the drawing before it stroke for stroke.
    ASSERT_EQ(d.size(), 5u);
    EXPECT_TRUE(d[0].empty());
    EXPECT_EQ(d[1], d[0]);
    EXPECT_FALSE(d[2].empty());
    EXPECT_EQ(d[3], d[2]);
    EXPECT_FALSE(d[4].empty());
    EXPECT_NE(d[4], d[2]);
    // The second rectangle, 10,10 to 90,70, has centre (50, 40) and radius 40 across, so angle 0
    // starts at x = 90.
    EXPECT_EQ(d[4][0], "M 90,40");
}

TEST(TrackShapeRect, ShiftOrTheSquareFlagKeepsTheRectangleSquare) {
    struct Case {
        bool shift;
        int square;
        RECT expected;
    };
    // The drag covers 20 by 11. The square's side of 15 is the mean, 15.5, without its fraction,
    // and is neither the longer nor the shorter side.
    for (const Case c : {Case{true, 0, RECT{10, 10, 25, 25}}, Case{false, 1, RECT{10, 10, 25, 25}},
                         Case{false, 0, RECT{10, 10, 30, 21}}}) {
        CScriptedWindow window;
        // Pressing the right button ends the drag as well, and the rectangle of the last move is
        // still returned.
        window.script = {CScriptedWindow::Move(30, 21, c.shift),
                         {IDragTrackWindow::EDragEvent::RightButtonDown, POINT{30, 21}, false}};
        RECT out{};
        TrackShapeRect(out, 0, 1, 90, POINT{10, 10}, window, 0, c.square);
        EXPECT_EQ(out, c.expected) << c.shift << c.square;
        EXPECT_TRUE(window.script.empty());
    }
}

TEST(TrackShapeRect, DragUpAndLeftGivesAnUnnormalisedRectangleWithoutFeedback) {
    CScriptedWindow window;
    window.script = {CScriptedWindow::Move(5, 2),
                     {IDragTrackWindow::EDragEvent::LeftButtonUp, POINT{5, 2}, false}};
    RECT out{};
    TrackShapeRect(out, 0, 0, 360, POINT{40, 30}, window, 0, 0);
    // The start point stays in left and top even though the pointer is above and to its left. The
    // sides are then negative, so the drawings made on the way have no strokes.
    EXPECT_EQ(out, (RECT{40, 30, 5, 2}));
    for (const auto& draw : window.dc.draws)
        EXPECT_TRUE(draw.empty());
}

TEST(TrackShapeRect, LosingTheCaptureEndsTheDrag) {
    CScriptedWindow window;
    window.loseCaptureWhenEmpty = true;
    // No button message follows, so only the lost capture can end the drag; the move delivered
    // along with the loss still counts in the result.
    window.script = {CScriptedWindow::Move(50, 50)};
    RECT out{};
    TrackShapeRect(out, 0, 0, 360, POINT{0, 0}, window, 0, 0);
    EXPECT_EQ(out, (RECT{0, 0, 50, 50}));
}

} // namespace
