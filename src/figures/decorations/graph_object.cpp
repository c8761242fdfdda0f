/*
 * Measures, checks and draws one figure: an outline bent by perspective and shear, clipped by a
 * feathered mask path and dressed with decorations, or stroked with a brush. PlaceOutline copies
 * the stored outline into the picture's pixels and Distort bends that copy, so measuring and
 * drawing leave the stored outline as it is. WalkDecoratedBounds then goes through the decorations
 * in list order, since a later one can build on the rectangle an earlier one left. DrawImage
 * leaves its result in picture and UploadPicture hands that to the texture, so drawing has to come
 * first. CheckStoredGeometry tells whether the stored values are small enough for this arithmetic.
 */
#include "figures/decorations/graph_object.h"

#include "figures/decorations/adron.h"
#include "figures/decorations/adron_part.h"
#include "figures/decorations/fill_render.h"
#include "figures/decorations/graph_object_p.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/geometry/matrix.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/raster/byte_mask.h"

#include <cmath>

// The outline may stay null, so the methods test it before use. The decoration list and the
// distorted outline exist from the start and are dereferenced without a test.
CGraphObject::CGraphObject()
    : outline(nullptr), decorations(std::make_unique<CAdronList>()),
      distortedOutline(std::make_unique<CShape>()) {}

CGraphObject::~CGraphObject() = default;

void CGraphObject::SetAttr(const CObjectAttr& attr) {
    mask.CopyFrom(attr);
}

// Replaces the path alone; the mask's feather stays as it was.
void CGraphObject::SetPath(const CBezierPath& path) {
    mask.maskPath.Copy(path);
}

// Fills target with the outline in the raster's pixels, not yet distorted. Without an outline
// target ends up empty, so contours left over from an earlier use can't survive.
void CGraphObject::PlaceOutline(CShape& target, const CPictureRaster& raster) const {
    if (outline)
        target.Copy(*outline);
    else
        target.RemoveAllContours();
    // Such a raster uses the stored coordinates, so the plain copy is already the answer.
    if (raster.KeepsGeometry())
        return;
    // Only the nodes move (the stored bounds stay): a raster the outline
    // keeps (a glyph outline's) is not what the picture is rasterised from.
    const CMatrix3& m = raster.transform;
    for (const auto& contour : target.contours) {
        for (CBezierNode& n : contour->nodes) {
            n.anchor = m.MapPoint(n.anchor);
            n.inHandle = m.MapPoint(n.inHandle);
            n.outHandle = m.MapPoint(n.outHandle);
        }
        // An open contour's line width is pixels of the picture.
        contour->lineWidth *= raster.scale;
    }
}

// Perspective and shear are stored in percent: a shear of 25 becomes a factor of 0.25. The
// perspective comes first, and swapping the two would give another shape. The call bends target in
// place, so running it twice on one shape distorts it twice.
void CGraphObject::Distort(CShape& target) const {
    target.ApplyPerspective(perspective * 0.01f);
    CMatrix3 m;
    m.SetShear(shear * 0.01f);
    target.Transform(m);
}

void CGraphObject::BuildRasterShape(CShape& target, const CPictureRaster& raster) const {
    PlaceOutline(target, raster);
    Distort(target);
}

// Rebuilt on each call from the stored outline, so changes a caller makes to the returned shape
// are lost at the next call. The reference is to a member of this object and must not outlive it.
CShape& CGraphObject::GetDistortedShape() {
    BuildRasterShape(*distortedOutline, CPictureRaster());
    return *distortedOutline;
}

// The mask path is placed by the raster's transform but gets no perspective or shear: those bend
// the outline alone. The result is null when the path has no nodes, which DrawImageWith takes as
// nothing to clip.
std::unique_ptr<CByteMask> CGraphObject::CreateMaskClip(const RECT& bounds,
                                                        const CPictureRaster& raster) const {
    if (raster.KeepsGeometry())
        return CreatePathMask(mask.maskPath, bounds, mask.feather);
    CBezierPath placed;
    placed.Copy(mask.maskPath);
    placed.Transform(raster.transform);
    // The feather is a distance in pixels and grows with the picture, rounded to the nearest
    // whole: 5 at scale 1.5 is 7.5 and becomes 8.
    const int32_t feather = raster.scale == 1.0f
                                ? mask.feather
                                : int32_t(std::lround(float(mask.feather) * raster.scale));
    return CreatePathMask(placed, bounds, feather);
}

namespace {

// Half as much again as the blur: how far a Gaussian of that radius reaches.
int BlurReach(const CAdron& decoration) {
    // The fraction is dropped: a blur of 5 reaches 7 pixels.
    return decoration.blur * 3 / 2;
}

// The rectangle of a cast shadow of layer p towards the cast point, before
// the shadow's offset: the layer laid down onto its bottom edge.
RECT CastShadowRect(const RECT& p, const CVector3& castPoint) {
    // With W = 100, a lift of 0.5 and castPoint.x = 0.4, J is 20 and K is 0.5, so left is -40 and
    // right is 160. The min and max below keep at least the layer's own width when the shadow
    // leans to one side.
    const float W = float(RectWidth(p)), H = float(RectHeight(p));
    const float lift = CastShadowLift(H, H, castPoint.y);
    const float J = lift * W * castPoint.x;
    const float K = 1.0f - lift;
    const int left = int(-J / K), right = int((W - J) / K);
    // With H = 50, a lift of 0.5 and castPoint.z = 4 this is 50 * 0.5 * 4 * 0.1 / 0.5 = 20 pixels
    // below the ground line; a negative z puts it above.
    const int reach = int(H * lift * castPoint.z * 0.1f / K);
    // The laid-down top of the layer ends reach pixels below the ground
    // line when positive, above it when negative; the ground line is the
    // layer's bottom.
    RECT r{p.left + std::min(left, 0), std::min(p.bottom, p.bottom + reach),
           p.left + std::max(right, RectWidth(p)), std::max(p.bottom, p.bottom + reach)};
    return r;
}

} // namespace

// Without stop, returns the rectangle that base and the decorations cover together. With stop,
// returns the layer that this cast shadow is laid down from, as it stands before the shadow is
// added. stop is found by address, so it must be an element of this very list.
RECT WalkDecoratedBounds(const RECT& base, const CAdronList& list, const CAdron* stop) {
    // result gathers everything painted so far, while layer is just the rectangle the next shadow
    // is cast from.
    RECT result = base, layer = base;
    int growth = 0;
    POINT offset{0, 0};
    for (const auto& owned : list.decorations) {
        const CAdron& d = *owned;
        const int reach = BlurReach(d);
        switch (d.kind) {
        case CAdron::kFace:
            result = InflateBy(result, reach, reach);
            break;
        case CAdron::kEdge: {
            const auto& edge = static_cast<const CEdgeAdron&>(d);
            // Edges add up around the base outline: widths 3 and 5 give a growth of 5, then 12.
            // The blur is added for this edge alone and not kept in growth, so it doesn't pile up
            // on later edges.
            growth += int(edge.width) + 2;
            const RECT q = OffsetBy(InflateBy(base, growth + reach, growth + reach), offset);
            result = Unite(result, q);
            layer = q;
            break;
        }
        case CAdron::kShadow: {
            const auto& shadow = static_cast<const CShadowAdron&>(d);
            // The test comes before layer is changed, so the answer holds what lies under the
            // shadow and not the shadow itself. A shadow of another mode has no source rectangle
            // and gives the empty one.
            if (stop == &d)
                return shadow.mode == 2 ? layer : RECT{0, 0, 0, 0};
            const POINT shift = ShadowShift(shadow);
            if (shadow.mode == 2) {
                RECT cast = CastShadowRect(layer, shadow.castPoint);
                // The two extra pixels on each side leave room for what the truncation to whole
                // pixels in CastShadowRect cuts off.
                cast = InflateBy(InflateBy(OffsetBy(cast, shift), reach, reach), 2, 2);
                const RECT q = Unite(cast, InflateBy(OffsetBy(layer, shift), reach, reach));
                result = Unite(result, q);
                // The next shadow starts from the cast shape together with the shifted layer.
                // offset is left alone here, so later edges don't follow a cast shadow.
                layer = q;
                break;
            }
            const RECT q = InflateBy(OffsetBy(layer, shift), reach, reach);
            result = Unite(result, q);
            layer = q;
            // Later edges are measured from base, so they need the sum of the shifts: (4, 4)
            // followed by (2, 0) gives (6, 4).
            offset.x += shift.x;
            offset.y += shift.y;
            break;
        }
        case CAdron::kFrame: {
            const auto& frame = static_cast<const CFrameAdron&>(d);
            // A frame surrounds everything gathered so far, so it widens result; layer stays, and
            // a later shadow is not measured from the frame.
            result = InflateBy(result, reach, reach);
            result.left -= frame.margins.left;
            result.top -= frame.margins.top;
            result.right += frame.margins.right;
            result.bottom += frame.margins.bottom;
            break;
        }
        case CAdron::kBrush: {
            const auto& brushAdron = static_cast<const CBrushAdron&>(d);
            result = InflateBy(result, reach, reach);
            // Mode 0 keeps the stroke inside the outline; the others show it
            // outside too.
            if (brushAdron.strokeMode != 0) {
                // Half the brush lies outside the outline, with two pixels to spare: a size of 10
                // adds 7 on each side.
                const int half = int(brushAdron.brush.size * 0.5f + 2.0f);
                result = InflateBy(result, half, half);
            }
            break;
        }
        case CAdron::kPipe: {
            // When stop is given, result is not returned, so the pipe's width has no bearing on
            // the answer.
            if (stop)
                break;
            const auto& pipe = static_cast<const CPipeAdron&>(d);
            const int half = int(pipe.width * 0.5f);
            result = InflateBy(InflateBy(result, half, half), reach, reach);
            break;
        }
        default:
            break;
        }
    }
    // The walk ended without meeting stop as a shadow of this list, so there is no source
    // rectangle.
    if (stop)
        return RECT{0, 0, 0, 0};
    return result;
}

namespace {

// Farthest a stored figure's outline may reach once its perspective and
// shear are applied: values each within reach can together throw the outline
// out of any picture's arithmetic.
constexpr float kMaxDistortedCoordinate = 10 * kMaxFigureCoordinate;

bool InReach(float value, float limit) {
    return std::fabs(value) <= limit; // false for a value that is not a number
}

// Handles are tested as well as anchors, because a Bezier curve stays within the hull of its
// control points: with all of them in range the curve is too. The index in the message counts
// within one contour.
bool NodesInReach(const CBezierNodeArray& nodes, const char* what, std::string& why) {
    for (size_t i = 0; i < nodes.size(); ++i) {
        const CBezierNode& n = nodes[i];
        for (const CFPoint& p : {n.anchor, n.inHandle, n.outHandle}) {
            if (!InReach(p.x, kMaxFigureCoordinate) || !InReach(p.y, kMaxFigureCoordinate)) {
                why = std::string(what) + " node " + std::to_string(i) + " at (" +
                      std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
                return false;
            }
        }
    }
    return true;
}

// Holds the sizes that the bounds walk adds up and turns into whole numbers within a limit, so
// that those conversions and sums stay in range. On failure why names the field and its value.
bool DecorationInReach(const CAdron& d, std::string& why) {
    const float limit = kMaxDecorationReach;
    auto fail = [&why](const char* field, double value) {
        why = std::string("decoration ") + field + " " + std::to_string(value);
        return false;
    };
    // A negative blur is refused too, since its reach would shrink the bounds instead of widening
    // them.
    if (d.blur < 0 || d.blur > limit)
        return fail("blur", d.blur);
    // The concave-convex map is padded by the part's depth and blur.
    if (const auto* part = dynamic_cast<const CConcaveConvexPart*>(d.part.get())) {
        // Widened to 64 bits first, because the absolute value of the smallest 32-bit number
        // doesn't fit in 32 bits.
        if (std::abs(int64_t(part->depth)) > int64_t(limit))
            return fail("concave-convex depth", part->depth);
        if (std::abs(int64_t(part->blur)) > int64_t(limit))
            return fail("concave-convex blur", part->blur);
    }
    switch (d.kind) {
    case CAdron::kEdge: {
        const float width = static_cast<const CEdgeAdron&>(d).width;
        return InReach(width, limit) ? true : fail("edge width", width);
    }
    case CAdron::kShadow: {
        const auto& shadow = static_cast<const CShadowAdron&>(d);
        if (!InReach(shadow.distance, limit))
            return fail("shadow distance", shadow.distance);
        // An angle may be of any size, but infinity or a value that is not a number gives no
        // direction.
        if (!std::isfinite(shadow.angle))
            return fail("shadow angle", shadow.angle);
        for (float c : {shadow.castPoint.x, shadow.castPoint.y, shadow.castPoint.z}) {
            if (!InReach(c, limit))
                return fail("shadow cast point", c);
        }
        return true;
    }
    case CAdron::kFrame: {
        const auto& frame = static_cast<const CFrameAdron&>(d);
        for (int32_t v : {frame.margins.left, frame.margins.top, frame.margins.right,
                          frame.margins.bottom, frame.thickness, frame.cornerRadius}) {
            if (std::abs(int64_t(v)) > int64_t(limit))
                return fail("frame size", v);
        }
        return true;
    }
    case CAdron::kBrush: {
        const float size = static_cast<const CBrushAdron&>(d).brush.size;
        return InReach(size, limit) ? true : fail("brush size", size);
    }
    case CAdron::kPipe: {
        const float width = static_cast<const CPipeAdron&>(d).width;
        return InReach(width, limit) ? true : fail("pipe width", width);
    }
    default:
        return true;
    }
}

} // namespace

// Returns false at the first value out of range, with the reason in why; why is left untouched
// when everything passes. The single values are tested before the distortion is worked out, so
// that calculation starts from bounded numbers.
bool CGraphObject::CheckStoredGeometry(std::string& why) const {
    for (float v : {perspective.x, perspective.y, shear.x, shear.y}) {
        if (!InReach(v, kMaxDecorationReach)) {
            why = "distortion " + std::to_string(v);
            return false;
        }
    }
    if (outline) {
        for (const auto& contour : outline->contours) {
            if (!NodesInReach(contour->nodes, "outline", why))
                return false;
        }
    }
    if (!NodesInReach(mask.maskPath.nodes, "mask", why))
        return false;
    // Without distortion the node test above already bounds the outline, so the shape is built
    // just for a figure that is bent.
    if (perspective != CFPoint(0, 0) || shear != CFPoint(0, 0)) {
        CShape distorted;
        BuildRasterShape(distorted, CPictureRaster());
        const RECT reach = distorted.CalcBounds();
        for (int32_t edge : {reach.left, reach.top, reach.right, reach.bottom}) {
            if (!InReach(float(edge), kMaxDistortedCoordinate)) {
                why = "distortion throws the outline to " + std::to_string(edge);
                return false;
            }
        }
    }
    // The brush's size counts in brush mode alone, where DecoratedBoundsOf widens the bounds by
    // it.
    if (renderMode == kRenderBrush && !InReach(brush.size, kMaxDecorationReach)) {
        why = "brush size " + std::to_string(brush.size);
        return false;
    }
    for (const auto& decoration : decorations->decorations) {
        if (!DecorationInReach(*decoration, why))
            return false;
    }
    return true;
}

// Distorts placed in place, so it must come in placed but not yet distorted, and a caller that
// still needs the undistorted outline passes a copy. list must already be scaled to the raster. In
// brush mode the list is ignored.
RECT CGraphObject::DecoratedBoundsOf(CShape& placed, const CAdronList& list,
                                     const CPictureRaster& raster) const {
    Distort(placed);
    placed.BuildRaster();
    const RECT base = placed.CalcBounds();
    if (renderMode == kRenderBrush) {
        RECT dab;
        if (raster.scale == 1.0f) {
            brush.GetDabRect(dab);
        } else {
            // A copy is scaled, so the figure's own brush keeps its stored size.
            CPaintBrush scaled(brush);
            scaled.size *= raster.scale;
            scaled.GetDabRect(dab);
        }
        // A dab centred on the outline reaches half its size outwards, and the extra pixel covers
        // the lost half of an odd size: a dab 15 wide gives 7 + 1 = 8.
        const int dx = RectWidth(dab) / 2 + 1, dy = RectHeight(dab) / 2 + 1;
        return InflateBy(base, dx, dy);
    }
    return WalkDecoratedBounds(base, list, nullptr);
}

void CGraphObject::GetDecoratedBounds(RECT& out, const CPictureRaster& raster) const {
    CShape shape;
    PlaceOutline(shape, raster);
    if (raster.scale == 1.0f) {
        out = DecoratedBoundsOf(shape, *decorations, raster);
        return;
    }
    out = DecoratedBoundsOf(shape, *ScaledDecorations(*decorations, raster.scale), raster);
}

void CGraphObject::GetShadowSourceRect(RECT& out, const CAdron& decoration) const {
    GetShadowSourceRect(out, decoration, *decorations, CPictureRaster());
}

// decoration must be an element of list itself: with a scaled list, pass the scaled element, as
// the stored one is not found there and yields the empty rectangle.
void CGraphObject::GetShadowSourceRect(RECT& out, const CAdron& decoration, const CAdronList& list,
                                       const CPictureRaster& raster) const {
    CShape shape;
    BuildRasterShape(shape, raster);
    const RECT base = shape.CalcBounds();
    out = WalkDecoratedBounds(base, list, &decoration);
}

void CGraphObject::Interpolate(const CGraphObject& from, const CGraphObject& to, float t,
                               int withOutline) {
    mask.Interpolate(from.mask, to.mask, t);
    decorations->Interpolate(*from.decorations, *to.decorations, t);
    // The outline is blended just when asked for and when all three figures have one; otherwise
    // this figure keeps its own.
    if (withOutline && outline && from.outline && to.outline)
        outline->Interpolate(*from.outline, *to.outline, t);
    // A t of 0 gives from and 1 gives to: a shear of 10 going to 30 is 15 at 0.25. t is not
    // clamped here.
    perspective = from.perspective * (1.0f - t) + to.perspective * t;
    shear = from.shear * (1.0f - t) + to.shear * t;
}

int CGraphObject::DrawImage(const CPictureRaster& raster) {
    if (raster.scale == 1.0f)
        return DrawImageWith(*decorations, raster);
    return DrawImageWith(*ScaledDecorations(*decorations, raster.scale), raster);
}

// Returns 1 when the mask was applied to the picture, otherwise 0. A result of 0 doesn't mean that
// nothing was drawn: a figure without a mask path and one in brush mode also give 0.
int CGraphObject::DrawImageWith(const CAdronList& list, const CPictureRaster& raster) {
    if (renderMode == kRenderLayers) {
        RenderLayers(list, raster);
        RECT bounds;
        GetDecoratedBounds(bounds, raster);
        std::unique_ptr<CByteMask> clip = CreateMaskClip(bounds, raster);
        if (!clip)
            return 0;
        // The clip was cut to the decorated bounds, so it is laid on without an offset.
        picture->ApplyMaskToAlpha(*clip, 0, 0);
        return 1;
    }
    if (renderMode != kRenderBrush)
        return 0;

    // The brush strokes the outline in the picture's pixels: the outline
    // moved by the picture's top-left corner, on a picture of the bounds of
    // the moved outline.
    CShape moved;
    PlaceOutline(moved, raster);
    RECT before;
    {
        // Measured on a copy, because DecoratedBoundsOf distorts the shape it is given and moved
        // is still needed undistorted.
        CShape shape;
        shape.Copy(moved);
        before = DecoratedBoundsOf(shape, list, raster);
    }
    CMatrix3 m;
    // Bounds starting at (-12, 5) move the outline by (12, -5).
    m.SetTranslation(CFPoint(float(-before.left), float(-before.top)));
    moved.Transform(m);
    CShape shape;
    shape.Copy(moved);
    // Measured again after the move, because a shear also acts on the shift and the old bounds
    // can't simply be moved along. Without distortion the new rectangle starts at (0, 0).
    picture = std::make_unique<CArgbImage>(DecoratedBoundsOf(shape, list, raster));
    picture->Fill(0);
    // The stroke sets the fill's colour, which the figure keeps.
    CPaintBrush stroke;
    RenderBrushOutline(moved, stroke, fill, *picture);
    return 0;
}

// Returns 0 when there is no picture or it has no pixels, otherwise what the texture reports. The
// picture stays with the figure, so it can be uploaded again without drawing.
int CGraphObject::UploadPicture() {
    if (!picture || !picture->HasPixels())
        return 0;
    const RECT& r = picture->rect;
    texture.SetImageRect(r, 1);
    return texture.SetImage(picture->Pixels(), r.left, r.top, r.right, r.bottom, 1);
}
