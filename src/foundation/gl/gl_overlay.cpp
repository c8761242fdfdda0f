#include "foundation/gl/gl_overlay.h"

#include "foundation/geometry/angles.h"
#include "foundation/geometry/bezier_curve.h"
#include "foundation/geometry/handle_scale.h"
#include "foundation/geometry/matrix.h"
#include "foundation/geometry/transform_handles.h"
#include "foundation/raster/colour.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

// Deep enough for a half circle of radius 10^6 at the 0.2 tolerance; it
// stops the halving of end points that do not lie on the circle, whose arc
// points never come closer to the chord.
constexpr int kMaxArcDepth = 16;

void SetColourAndBlend(uint32_t colour, int invert) {
    glColor4ub(GLubyte(ArgbRed(colour)), GLubyte(ArgbGreen(colour)), GLubyte(ArgbBlue(colour)),
               GLubyte(ArgbAlpha(colour)));
    if (invert)
        glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO);
    else
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void FlattenArcPiece(const CFPoint& p0, const CFPoint& p1, float r, const CFPoint& c,
                     std::vector<CFPoint>& points, int depth) {
    const float dx = p1.x - p0.x, dy = p1.y - p0.y;
    const float chord = std::sqrt(dx * dx + dy * dy);
    // A chord longer than the diameter (beyond the tolerance) has no arc of
    // this radius: it stays straight.
    if (chord > 0.1f && chord <= 2.0f * r + 0.2f && depth < kMaxArcDepth) {
        const CFPoint normal(dy / chord, -dx / chord);
        CFPoint q = c - normal * r;
        if (!(dy * (p0.x - q.x) - dx * (p0.y - q.y) > 0))
            q = c + normal * r;
        const CFPoint middle((p0.x + p1.x) * 0.5f, (p0.y + p1.y) * 0.5f);
        if (FPointDistance(q, middle) > 0.2f) {
            FlattenArcPiece(p0, q, r, c, points, depth + 1);
            FlattenArcPiece(q, p1, r, c, points, depth + 1);
            return;
        }
    }
    points.push_back(p0);
    points.push_back(p1);
}

void DrawAntsStrip(const std::vector<CFPoint>& points, bool closed) {
    glBegin(GL_LINE_STRIP);
    if (closed)
        glVertex2f(points.back().x, points.back().y);
    for (const CFPoint& p : points)
        glVertex2f(p.x, p.y);
    glEnd();
}

// The pixel centres of the line from a to b, one a step along its longer
// axis, a's pixel included and b's left to the next line.
void AppendLinePixels(const CFPoint& a, const CFPoint& b, std::vector<CFPoint>& pixels) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::max(std::fabs(dx), std::fabs(dy));
    if (!(length < 1e6f))
        return; // not a line a frame could show
    const int steps = int(std::lround(length));
    for (int i = 0; i < steps; ++i) {
        const float t = float(i) / float(steps);
        pixels.push_back(CFPoint(std::floor(a.x + dx * t) + 0.5f, std::floor(a.y + dy * t) + 0.5f));
    }
}

void DrawMarchingAnts(const std::vector<CFPoint>& points, int animate, int phase, bool closed) {
    if (points.empty())
        return;
    glColor4ub(255, 255, 255, 255);
    if (!animate) {
        glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO);
        DrawAntsStrip(points, closed);
        return;
    }
    // Rotating right by a negative phase would shift by a negative count.
    const unsigned shift = unsigned(((phase % 16) + 16) % 16);
    const unsigned pattern = ((0x0F0Fu >> shift) | (0x0F0Fu << (16 - shift))) & 0xFFFFu;
    // The dashes pixel by pixel rather than as stippled lines: some OpenGL
    // drivers (Mesa's software renderer among them) drop part of a stippled
    // line drawn down the window, which took dashes from a box's right side.
    std::vector<CFPoint> pixels;
    const CFPoint* from = closed ? &points.back() : &points.front();
    for (size_t i = closed ? 0 : 1; i < points.size(); ++i) {
        AppendLinePixels(*from, points[i], pixels);
        from = &points[i];
    }
    glBlendFunc(GL_ONE, GL_ZERO);
    glBegin(GL_POINTS);
    for (size_t k = 0; k < pixels.size(); ++k) {
        const GLubyte level = (pattern >> (k % 16)) & 1u ? 255 : 0;
        glColor4ub(level, level, level, 255);
        glVertex2f(pixels[k].x, pixels[k].y);
    }
    glEnd();
}

} // namespace

void GLFillRect(const RECT& rect, uint32_t colour, int invert) {
    SetColourAndBlend(colour, invert);
    const float left = float(rect.left), right = float(rect.right + 1);
    const float top = float(rect.top - 1), bottom = float(rect.bottom);
    glBegin(GL_QUADS);
    glVertex2f(left, top);
    glVertex2f(right, top);
    glVertex2f(right, bottom);
    glVertex2f(left, bottom);
    glEnd();
}

void GLFrameRect(const RECT& rect, uint32_t colour, int invert) {
    SetColourAndBlend(colour, invert);
    glBegin(GL_LINE_STRIP);
    glVertex2f(float(rect.left), float(rect.top));
    glVertex2f(float(rect.right), float(rect.top));
    glVertex2f(float(rect.right), float(rect.bottom));
    glVertex2f(float(rect.left), float(rect.bottom));
    glVertex2f(float(rect.left), float(rect.top));
    glEnd();
}

void GLFrameRects(const std::vector<RECT>& rects, uint32_t colour, int invert) {
    if (rects.empty())
        return;
    SetColourAndBlend(colour, invert);
    // Each strip's four sides as separate lines: a strip's lines are drawn
    // exactly as the same lines alone, so one begin and end serves them all.
    glBegin(GL_LINES);
    for (const RECT& r : rects) {
        const float left = float(r.left), top = float(r.top);
        const float right = float(r.right), bottom = float(r.bottom);
        glVertex2f(left, top);
        glVertex2f(right, top);
        glVertex2f(right, top);
        glVertex2f(right, bottom);
        glVertex2f(right, bottom);
        glVertex2f(left, bottom);
        glVertex2f(left, bottom);
        glVertex2f(left, top);
    }
    glEnd();
}

void GLDrawCircle(const CFPoint& centre, int radius, uint32_t colour, int invert) {
    // Below 1 the angle formula has no answer (acos of less than -1).
    const float r = float(radius < 1 ? 1 : radius);
    // A chord of angle a strays r (1 - cos(a / 2)) from the circle: at most
    // half a pixel.
    const int n = 1 + int(std::floor(kPi / std::acos(1.0f - 0.5f / r)));
    SetColourAndBlend(colour, invert);
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i <= n; ++i) {
        const float angle = 2.0f * kPi * float(i) / float(n);
        glVertex2f(centre.x + r * std::cos(angle), centre.y + r * std::sin(angle));
    }
    glEnd();
}

void FlattenArc(const CFPoint& from, const CFPoint& to, float radius, const CFPoint& centre,
                std::vector<CFPoint>& points) {
    FlattenArcPiece(from, to, radius, centre, points, 0);
}

void GLDrawArc(float radius, const CFPoint& centre, const CFPoint& from, const CFPoint& to,
               uint32_t colour, int invert) {
    std::vector<CFPoint> points;
    FlattenArc(from, to, radius, centre, points);
    SetColourAndBlend(colour, invert);
    glBegin(GL_LINES);
    for (const CFPoint& p : points)
        glVertex2f(p.x, p.y);
    glEnd();
}

void GLDrawBezierStrip(const POINT* points, int count, uint32_t colour, int invert) {
    if (!points || count < 4)
        return;
    SetColourAndBlend(colour, invert);
    if (invert)
        glEnable(GL_BLEND);
    std::vector<CFPoint> flattened;
    glBegin(GL_LINE_STRIP);
    glVertex2i(points[0].x, points[0].y);
    for (int i = 0; i + 3 < count; i += 3) {
        const CFPoint segment[4] = {PointToFPoint(points[i]), PointToFPoint(points[i + 1]),
                                    PointToFPoint(points[i + 2]), PointToFPoint(points[i + 3])};
        flattened.clear();
        FlattenBezierSegment(segment, flattened);
        for (const CFPoint& p : flattened)
            glVertex2f(p.x, p.y);
        glVertex2i(points[i + 3].x, points[i + 3].y);
    }
    glEnd();
}

void GLDrawXorPolyline(const std::vector<POINT>& points) {
    if (points.empty())
        return;
    glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO);
    glBegin(GL_LINE_STRIP);
    for (const POINT& p : points)
        glVertex2i(p.x, p.y);
    glEnd();
}

void GLDrawMarchingAnts(const std::vector<CFPoint>& points, int animate, int phase) {
    DrawMarchingAnts(points, animate, phase, true);
}

void GLDrawMarchingAntsOpen(const std::vector<CFPoint>& points, int animate, int phase) {
    DrawMarchingAnts(points, animate, phase, false);
}

void GLDrawTransformHandles(const CTransformHandles& handles, const CMatrix3& toWindow,
                            const POINT& origin, const CViewTransform* view) {
    const CFRect& rect = handles.rect;
    if (rect.Width() == 0 || rect.Height() == 0)
        return;
    CFPoint p[CTransformHandles::kHandleCount];
    handles.ComputeHandlePoints(p, view);
    const CFPoint shift = PointToFPoint(origin);
    for (CFPoint& q : p)
        q = toWindow.MapPoint(q) + shift;

    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_ENABLE_BIT);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO); // inverts what lies below
    glColor4ub(255, 255, 255, 255);
    if (handles.showOutline) {
        glBegin(GL_LINE_STRIP);
        for (int i : {1, 2, 3, 0, 1})
            glVertex2f(p[i].x, p[i].y);
        glEnd();
    }
    const float hw = float(ScaledHandleSize(handles.handleWidth)) / 2;
    const float hh = float(ScaledHandleSize(handles.handleHeight)) / 2;
    for (const CFPoint& q : p) {
        glBegin(GL_LINE_LOOP);
        glVertex2f(q.x - hw, q.y - hh);
        glVertex2f(q.x + hw, q.y - hh);
        glVertex2f(q.x + hw, q.y + hh);
        glVertex2f(q.x - hw, q.y + hh);
        glEnd();
    }
    glPopAttrib();
}
