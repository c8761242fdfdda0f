// Editing feedback drawn into the current OpenGL frame (frame coordinates:
// one unit per pixel, y down): rectangles, circles, arcs, inverted polylines
// and the crawling dashed outlines of selections.
//
// Colours are 0xAARRGGBB, passed to OpenGL as R, G, B, A bytes. With invert
// set the blend function is (GL_ONE_MINUS_DST_COLOR, GL_ZERO): white inverts
// what lies beneath, so drawing twice restores it; otherwise it is
// (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA). The rectangle, circle and arc
// primitives set the colour and the blend function; the caller enables
// GL_BLEND.
#pragma once

#include "foundation/geometry/geometry.h"

#include <cstdint>
#include <vector>

class CMatrix3;
class CTransformHandles;
class CViewTransform;

// One quad over the rect grown by one pixel at the top and at the right:
// (left, top - 1) to (right + 1, bottom).
void GLFillRect(const RECT& rect, uint32_t colour, int invert);
// Closed line strip through the four corners.
void GLFrameRect(const RECT& rect, uint32_t colour, int invert);
// The frames of the rects in their order, as GLFrameRect draws each alone,
// in one batch of separate lines.
void GLFrameRects(const std::vector<RECT>& rects, uint32_t colour, int invert);
// Closed line strip with segments short enough that no chord strays more
// than half a pixel from the circle; radii below 1 draw as 1.
void GLDrawCircle(const CFPoint& centre, int radius, uint32_t colour, int invert);
// The arc from one point to the other around the centre, as separate lines.
void GLDrawArc(float radius, const CFPoint& centre, const CFPoint& from, const CFPoint& to,
               uint32_t colour, int invert);
// Appends the arc from `from` to `to` as pairs of points (each piece's start
// and end, so neighbours repeat their shared point), halving until an arc
// point lies within 0.2 of its chord's middle. A chord longer than the
// diameter (by more than 0.2) has no arc of that radius and stays straight.
void FlattenArc(const CFPoint& from, const CFPoint& to, float radius, const CFPoint& centre,
                std::vector<CFPoint>& points);
// Open strip of cubic Bezier segments through count = 3k + 1 points (end,
// control, control, end, control, ...), each segment flattened. Points past
// the last whole segment are not drawn; fewer than 4 draw nothing. In
// inverting mode blending is switched on as well.
void GLDrawBezierStrip(const POINT* points, int count, uint32_t colour, int invert);
// Open line strip in inverting mode, in the current colour.
void GLDrawXorPolyline(const std::vector<POINT>& points);
// Closed outline from the last point through every point. animate: white and
// black dashes of 4 pixels (0x0F0F rotated right by phase mod 16), drawn over
// whatever lies beneath; otherwise one white inverting line. Callers advance
// the phase by one on a timer so that the dashes crawl.
void GLDrawMarchingAnts(const std::vector<CFPoint>& points, int animate, int phase);
// The same without the closing segment.
void GLDrawMarchingAntsOpen(const std::vector<CFPoint>& points, int animate, int phase);

// The box's outline and handle squares, inverting what lies below. toWindow
// maps the box's scene points to frame coordinates; origin is added after it.
// view: the canvas's, whose pixels set the rotation handle's distance (null:
// scene units, see CTransformHandles::ComputeHandlePoints).
void GLDrawTransformHandles(const CTransformHandles& handles, const CMatrix3& toWindow,
                            const POINT& origin, const CViewTransform* view);
