// The layered picture of a graphic object: the decoration list's fill and
// one layer per decoration, each with its own coverage mask, blur, fill,
// material and relief, merged in list order and clipped by the Frames and
// the list's mask picture.
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/decorations/adron_part.h"
#include "figures/decorations/byte_map_blur.h"
#include "figures/decorations/decoration_compose.h"
#include "figures/decorations/fill_render.h"
#include "figures/decorations/graph_object.h"
#include "figures/decorations/graph_object_p.h"
#include "figures/decorations/relief.h"
#include "figures/decorations/texture_image.h"
#include "foundation/geometry/segment_grid.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/raster/outline_raster.h"

#include <cmath>
#include <optional>

namespace {

// A gradient of shape kind 3 to 6 is drawn from the layer's mask, so DrawDecoration has to know it
// before it fills the layer.
bool IsOutlineGradient(const CFillStyle& fill) {
    if (fill.kind != 1)
        return false;
    CGradientFill gradient;
    fill.GetGradient(gradient);
    return gradient.shapeKind >= 3 && gradient.shapeKind <= 6;
}

// Everything one render works with, on the decorated bounds D: the list's
// decorations over the outline shape, both laid on the picture by raster.
class CLayerRenderer {
public:
    // The initialisers lean on the order in which the members are declared: m_mode reads m_list,
    // and NewMask for m_base reads m_bounds. m_outer starts as a copy of the plain outline, so the
    // first edge is measured from the outline itself.
    CLayerRenderer(const CGraphObject& object, const CAdronList& list, const CPictureRaster& raster,
                   const RECT& bounds, CShape& shape)
        : m_object(object), m_list(list), m_raster(raster), m_bounds(bounds), m_shape(shape),
          m_mode(m_list.rasterMode), m_result(bounds), m_base(NewMask()) {
        m_result.Fill(0);
        m_shape.RasterizeToMask(m_base, m_mode, 0.0f, 0.0f, 0.0f);
        m_outer = m_base;
        m_material = LoadTextureImage(m_list.material.path, m_list.material.amount, 0, 1.0f, false);
    }

    // The layers gather in m_result, the plain ones each beneath those before, and then go over
    // the fill already in the picture. The frame clip and the mask picture come after that blend,
    // so they cut the fill along with the decorations.
    void Run(CArgbImage& picture) {
        for (size_t i = 0; i < m_list.decorations.size(); ++i)
            DrawDecoration(int(i));
        picture.BlendFrom(m_result);
        if (m_frameClipSet)
            picture.ApplyMaskToAlpha(m_frameClip, 0, 0);
        if (std::unique_ptr<CByteMask> maskPicture =
                LoadTextureImage(m_list.mask.path, m_list.mask.amount, 0, 1.0f, false))
            ApplyMaskImage(picture, *maskPicture);
    }

private:
    // Each mask made here spans the whole of D, so the same byte index means the same pixel in all
    // of them; And, Subtract and the shifted copies count on that.
    CByteMask NewMask() const {
        return CByteMask(m_bounds.left, m_bounds.top, m_bounds.right, m_bounds.bottom);
    }
    CByteSize Size() const { return CByteSize{RectWidth(m_bounds), RectHeight(m_bounds)}; }

    // The outline grown by width and moved by the running shadow offset.
    CByteMask Outline(float width) {
        CByteMask mask = NewMask();
        m_shape.RasterizeToMask(mask, m_mode, width, m_offset.x, m_offset.y);
        return mask;
    }
    // The width counts to either side of the outline, so a pipe passes half of its own width.
    CByteMask Stroke(float width) {
        CByteMask mask = NewMask();
        m_shape.StrokeToMask(mask, &m_mode, width, m_offset.x, m_offset.y);
        return mask;
    }
    CByteMask SoftStroke(int strength, float width) {
        CByteMask mask = NewMask();
        m_shape.SoftStrokeToMask(mask, &m_mode, strength, width, m_offset.x, m_offset.y);
        return mask;
    }
    // The face: the outline where it has moved or is blurred, else the base.
    CByteMask FaceMask(const CAdron& d) {
        // Without shift and blur, Outline would rasterise what m_base already holds, so a copy is
        // enough. A blurred face is grown by its blur first, and DrawDecoration softens it
        // afterwards.
        if (m_offset.x != 0.0f || m_offset.y != 0.0f || d.blur != 0)
            return Outline(float(d.blur));
        return m_base;
    }
    void ApplyLayerMaterial(CArgbImage& layer) const {
        if (m_material)
            ApplyMaterial(layer, *m_material);
    }

    // Edges stack outwards: m_depth is how far the earlier ones reach, and this one spans h to
    // both sides of that line. A first edge of blur 4 and width 3 has h = 5, takes its inner shape
    // from inside the base and leaves m_depth at 7; a second one like it runs from 2 to 12.
    CByteMask EdgeMask(const CEdgeAdron& edge) {
        const float h = float(edge.blur / 2) + edge.width;
        CByteMask outer = Outline(m_depth + h);
        CByteMask inner;
        if (m_depth - h >= 0.0f) {
            inner = Outline(m_depth - h);
        } else {
            // An inset of the base: the base less its band of h - e.
            CByteMask band = Stroke(h - m_depth);
            band.And(m_base);
            inner = m_base;
            inner.Subtract(band);
        }
        CByteMask mask;
        // Mode 0 keeps the part inside the previous edge's outer shape, mode 1 the part outside
        // it, mode 2 the full band, and other values the whole grown shape without a hole.
        switch (edge.mode) {
        case 0:
            mask = m_outer;
            mask.Subtract(inner);
            break;
        case 1:
            mask = outer;
            mask.Subtract(m_outer);
            break;
        case 2:
            mask = outer;
            mask.Subtract(inner);
            break;
        default:
            mask = outer;
            break;
        }
        // The running state moves on last, because modes 0 and 1 above still need the outer shape
        // of the edge before.
        m_outer = std::move(outer);
        m_depth += float(edge.blur) + edge.width;
        return mask;
    }

    // The shadow is cast from m_previous, the mask of the decoration before it, or the plain
    // outline for the first in the list. At angle 315 and distance 10, theta is 45 degrees and the
    // move about (7.07, 7.07); the byte copies shift by 7 whole pixels, while m_offset keeps the
    // fraction.
    CByteMask ShadowMask(const CShadowAdron& shadow, int index) {
        const float theta = ShadowAngle(shadow);
        const CFPoint move(shadow.distance * std::cos(theta), shadow.distance * std::sin(theta));
        const CByteSize size = Size();
        CByteMask mask = NewMask();
        switch (shadow.mode) {
        case 0:
            SmearMask(*m_previous, mask, shadow.distance, theta);
            // Puts the mask's origin back on D's corner after the smear, since the steps that
            // follow take the mask to lie on D.
            mask.left = m_bounds.left;
            mask.top = m_bounds.top;
            break;
        case 1:
            ShiftCopyBytes(mask.Data(), m_previous->Data(), size,
                           CByteOffset{int(move.x), int(move.y)});
            break;
        case 2: {
            RECT source;
            m_object.GetShadowSourceRect(source, shadow, m_list, m_raster);
            // Turns the rectangle from picture coordinates into pixels of the mask: with D
            // starting at -20, a source edge at -5 becomes 15.
            source = OffsetBy(source, POINT{-m_bounds.left, -m_bounds.top});
            CByteMask cast = NewMask();
            // The projection gets a pointer into this optional, so it has to live until
            // ProjectShadowMask returns.
            const std::optional<CShadowGround> ground = CanvasShadowGround(index);
            ProjectShadowMask(*m_previous, cast, source, shadow.castPoint,
                              ground ? &*ground : nullptr);
            ShiftCopyBytes(mask.Data(), cast.Data(), size, CByteOffset{int(move.x), int(move.y)});
            break;
        }
        default:
            break;
        }
        // Smeared and copied shadows carry the layers after them along, so successive shifts add
        // up. A cast shadow leaves the running offset alone.
        if (shadow.mode == 0 || shadow.mode == 1)
            m_offset += move;
        return mask;
    }

    // The canvas-size source rectangle of the cast shadow at index laid on
    // this picture, while it is rasterised at another scale.
    std::optional<CShadowGround> CanvasShadowGround(int index) const {
        // Gives nothing at scale 1, for an index without a stored source or for an empty
        // rectangle, and the shadow is then projected from its source alone. Otherwise the canvas
        // rectangle is scaled first and then made relative to D: at scale 2, a left edge of 10
        // with D starting at -30 becomes 10 * 2 + 30 = 50.
        const float s = m_raster.scale;
        const std::vector<RECT>& sources = m_raster.canvasShadowSources;
        if (s == 1.0f || !(s > 0.0f) || index < 0 || size_t(index) >= sources.size())
            return std::nullopt;
        const RECT& c = sources[size_t(index)];
        if (RectWidth(c) <= 0 || RectHeight(c) <= 0)
            return std::nullopt;
        CShadowGround ground;
        ground.rect.SetRect(
            float(c.left) * s - float(m_bounds.left), float(c.top) * s - float(m_bounds.top),
            float(c.right) * s - float(m_bounds.left), float(c.bottom) * s - float(m_bounds.top));
        ground.scale = s;
        return ground;
    }

    // The stroke is painted into the layer, and the mask decides where it shows: everywhere for
    // stroke mode 2, outside the face for 1, inside it for other values.
    CByteMask BrushLayer(const CBrushAdron& brushAdron, CArgbImage& layer) {
        CByteMask mask = NewMask();
        if (brushAdron.strokeMode == 2) {
            mask.Fill(255);
        } else {
            mask = FaceMask(brushAdron);
            if (brushAdron.strokeMode == 1)
                mask.Invert();
        }
        layer.Fill(0);
        // Moves the outline to the layer's own pixels, cut to whole ones: D starting at -20 and an
        // offset of 7.6 give 27.
        const CFPoint at(float(int(float(-m_bounds.left) + m_offset.x)),
                         float(int(float(-m_bounds.top) + m_offset.y)));
        // The stroke prepares the brush's tips on a copy: the decoration is
        // only read.
        CPaintBrush brush(brushAdron.brush);
        StrokeShapeWithBrush(m_shape, brush, layer, 0, at);
        ApplyLayerMaterial(layer);
        return mask;
    }

    // The order matters: fill, mask, blur, postponed fill, merge, and then the mask is handed on
    // as the source of the next shadow. Edges and shadows also advance m_depth, m_outer and
    // m_offset on the way, so the decorations must be drawn in list order.
    void DrawDecoration(int index) {
        const CAdron& d = *m_list.decorations[size_t(index)];
        CArgbImage layer(m_bounds);
        layer.Fill(0);
        CByteMask mask;
        const int partKind = d.part ? d.part->kind : 0;
        // Drill and emboss parts take even an outline gradient at once, without the mask. A brush
        // decoration never draws its fill here, since BrushLayer paints the layer.
        const bool deferred = d.kind != CAdron::kBrush && IsOutlineGradient(d.fill) &&
                              partKind != CAdronPart::kDrill && partKind != CAdronPart::kEmboss;
        if (d.kind != CAdron::kBrush && !deferred)
            RenderPictureFill(d.fill, layer, nullptr, nullptr, m_raster.TextureLayoutOn(m_bounds));

        switch (d.kind) {
        case CAdron::kFace:
            ApplyLayerMaterial(layer);
            mask = FaceMask(d);
            break;
        case CAdron::kEdge:
            ApplyLayerMaterial(layer);
            mask = EdgeMask(static_cast<const CEdgeAdron&>(d));
            break;
        case CAdron::kShadow:
            mask = ShadowMask(static_cast<const CShadowAdron&>(d), index);
            break;
        case CAdron::kFrame: {
            ApplyLayerMaterial(layer);
            mask = NewMask();
            const auto& frame = static_cast<const CFrameAdron&>(d);
            // The clip mask is shared by the clipping frames. RenderFrameMaskOf clears it before
            // drawing, so the outer shape of the latest such frame is what remains.
            if (frame.clip && !m_frameClip.HasData())
                m_frameClip = NewMask();
            RenderFrameMaskOf(m_list, m_bounds, mask, frame.clip ? &m_frameClip : nullptr, index);
            break;
        }
        case CAdron::kBrush:
            mask = BrushLayer(static_cast<const CBrushAdron&>(d), layer);
            break;
        case CAdron::kPipe:
            ApplyLayerMaterial(layer);
            mask = Stroke(static_cast<const CPipeAdron&>(d).width * 0.5f);
            break;
        default:
            mask = NewMask();
            break;
        }

        const int blur = d.blur;
        if (blur > 0) {
            // Compose builds the concave-convex map from this same mask, so the mask gets a box
            // blur and a smoothing pass before the Gaussian.
            if (d.enabled && (partKind == CAdronPart::kConcaveConvex ||
                              partKind == CAdronPart::kConcaveConvexAlt)) {
                BoxBlurBytesInPlace(mask.Data(), Size(), blur, blur);
                SmoothBytes3x3(mask.Data(), Size());
            }
            // The blur spreads as far on the canvas at any raster scale.
            const float scale = m_raster.scale;
            // The list's blur is already at raster scale, so it is divided back to its canvas
            // value before the radius is worked out: a blur of 10 at scale 2 is passed on as 5.
            const int gaussian =
                GaussianRadiusAtScale(int(std::lround(float(blur) / scale)), scale);
            GaussianBlurMask(mask.Data(), Size(), gaussian);
            // The clip gets the same blur as the frame's own mask, so the picture fades out where
            // the frame does.
            if (d.kind == CAdron::kFrame && static_cast<const CFrameAdron&>(d).clip &&
                m_frameClip.HasData())
                GaussianBlurMask(m_frameClip.Data(), Size(), gaussian);
        }

        // The mask has its blur by now, so the gradient follows the softened shape. A pipe also
        // passes a soft stroke of its band, made with strength 100.
        if (deferred) {
            if (d.kind == CAdron::kPipe) {
                const CByteMask soft =
                    SoftStroke(100, static_cast<const CPipeAdron&>(d).width * 0.5f);
                RenderPictureFill(d.fill, layer, &mask, &soft, m_raster.TextureLayoutOn(m_bounds));
            } else {
                RenderPictureFill(d.fill, layer, &mask, nullptr,
                                  m_raster.TextureLayoutOn(m_bounds));
            }
        }

        // A disabled decoration skips just the merge. Its mask, shift and depth have still been
        // worked out, because later shadows and edges build on them.
        if (d.enabled)
            Compose(d, mask, layer);

        if (d.kind == CAdron::kBrush) {
            // The next layer shadows what the brush painted.
            const uint32_t* pixels = layer.Pixels();
            uint8_t* bytes = mask.Data();
            // Alpha is the top byte of an ARGB pixel: 0x80FF0000 leaves 128 in the mask. Layer and
            // mask both span D, so one index serves both.
            for (size_t i = 0; i < mask.ByteCount(); ++i)
                bytes[i] = uint8_t(pixels[i] >> 24);
        }
        // m_previous must be pointed at the new mask straight away, because the assignment
        // destroys the mask it referred to before.
        m_previousOwned = std::make_unique<CByteMask>(std::move(mask));
        m_previous = m_previousOwned.get();
    }

    // Merges the layer into m_result in the way its part asks for; without a part, or with a kind
    // not listed, it goes in flat under its mask.
    void Compose(const CAdron& d, const CByteMask& mask, CArgbImage& layer) {
        const CAdronPart* part = d.part.get();
        const int partKind = part ? part->kind : 0;
        switch (partKind) {
        case CAdronPart::kConcaveConvex:
        case CAdronPart::kConcaveConvexAlt: {
            const auto& cc = static_cast<const CConcaveConvexPart&>(*part);
            const std::unique_ptr<uint8_t[]> map =
                MakeConcaveConvexMap(cc, mask.Data(), mask.Data(), mask.width, mask.height);
            // A part of depth 0 (between two keys of depth 1) has no relief:
            // the layer goes in flat.
            if (!map)
                ComposeLayerUnder(mask, layer, m_result);
            else if (cc.mode != 0)
                ComposeConcaveConvexBright(layer, mask, map.get(), cc.colour, m_result);
            else
                ComposeConcaveConvexShade(layer, mask, map.get(), cc.colour, m_result);
            break;
        }
        case CAdronPart::kStyle3D:
        case CAdronPart::kDrill:
        case CAdronPart::kEmboss: {
            const auto& relief = static_cast<const CReliefPart&>(*part);
            // A pipe's relief takes its heights from a soft stroke of the band, with the part's
            // softness cut to a whole number as the strength; other kinds derive them from the
            // mask.
            if (d.kind == CAdron::kPipe) {
                const CByteMask heights = SoftStroke(
                    int(relief.softness), static_cast<const CPipeAdron&>(d).width * 0.5f);
                RenderBevelFromHeights(relief, layer, mask, heights, m_result, m_raster.scale);
            } else {
                RenderBevelFromMask(relief, layer, mask, m_result, m_raster.scale);
            }
            break;
        }
        case CAdronPart::kGradient:
            ComposeContourGradient(static_cast<const CGradientPart&>(*part), layer, mask, m_result);
            break;
        case CAdronPart::kLight: {
            const auto& light = static_cast<const CLightPart&>(*part);
            // EdgeMask has already added this edge's blur and width to m_depth, so the two are
            // equal when nothing before it added depth and its own blur is 0. With width 6 the
            // first edge gives 6 and is lit; a second gives 12 and goes in flat, as does a first
            // edge with blur 2, which gives 8.
            const bool firstEdge = d.kind == CAdron::kEdge &&
                                   static_cast<const CEdgeAdron&>(d).mode == 2 &&
                                   m_depth == static_cast<const CEdgeAdron&>(d).width;
            if (d.kind != CAdron::kFace && !firstEdge) {
                ComposeLayerUnder(mask, layer, m_result);
                break;
            }
            CSegmentGrid grid;
            grid.SetRect(m_bounds);
            // The margin has to cover the bevel's whole depth, because pixels beyond it list no
            // segment. The 2 extra pixels make up for the cut to a whole number: depth 7.5 gives
            // 9. The grid is built with the running offset so that it lies on the moved outline.
            m_shape.BuildSegmentGrid(grid, int(light.depth) + 2, m_offset.x, m_offset.y);
            if (const COutlineRaster* raster = m_shape.GetRaster())
                ComposeLitBevel(light, *raster, grid, mask, layer, m_result);
            grid.Free();
            break;
        }
        default:
            ComposeLayerUnder(mask, layer, m_result);
            break;
        }
        // Set here and not where the clip mask is drawn, so a disabled frame, which does not get
        // this far, does not switch the clipping on.
        if (d.kind == CAdron::kFrame && static_cast<const CFrameAdron&>(d).clip)
            m_frameClipSet = true;
    }

    const CGraphObject& m_object;
    const CAdronList& m_list;
    const CPictureRaster& m_raster;
    RECT m_bounds;
    CShape& m_shape;
    int m_mode;
    CArgbImage m_result;
    // The outline neither grown nor moved; it stays as rasterised in the constructor.
    CByteMask m_base;
    CByteMask m_outer;
    // Points at m_base until the first decoration is done, then at the mask held by
    // m_previousOwned.
    const CByteMask* m_previous = &m_base;
    std::unique_ptr<CByteMask> m_previousOwned;
    CByteMask m_frameClip;
    bool m_frameClipSet = false;
    // Null when the list has no material picture; the layers then keep their plain fill.
    std::unique_ptr<CByteMask> m_material;
    CFPoint m_offset{0, 0};
    float m_depth = 0.0f;
};

// A closed rectangle path, rounded when the radius is above 0, rasterised
// into mask (whose own origin is taken as (0, 0)) with width.
void RasterRoundRect(const RECT& r, int radius, int mode, float width, CByteMask& mask) {
    // A radius of 0 or less gives square corners, so callers may pass a negative result of
    // ClampRadius.
    CBezierPath path;
    if (radius > 0)
        path.CreateShape(kShapeRoundRect, &r, float(radius));
    else
        path.CreateShape(kShapeRectangle, &r, 0.0f);
    path.SetClosed(1);
    CShape shape;
    shape.AddPath(path, 1);
    // RasterizeToMask places the path by the mask's origin, while r counts from the mask's corner.
    // The origin is therefore set to 0 for the call and restored afterwards.
    const int left = mask.left, top = mask.top;
    mask.left = 0;
    mask.top = 0;
    shape.RasterizeToMask(mask, mode, width, 0.0f, 0.0f);
    mask.left = left;
    mask.top = top;
}

// Keeps the radius below half the shorter side: 15 in a 40 by 20 rectangle becomes 9. For a side
// under 4 pixels the result is 0 or less, which means square corners.
int ClampRadius(int radius, const RECT& r) {
    return std::min(radius, std::min(RectWidth(r) / 2, RectHeight(r) / 2) - 1);
}

} // namespace

void CGraphObject::RenderLayers(const CAdronList& list, const CPictureRaster& raster) {
    CShape shape;
    BuildRasterShape(shape, raster);
    RECT bounds;
    {
        // The bounds are measured on a second copy of the outline, because DecoratedBoundsOf
        // distorts and rasterises the shape it is given; the one to be drawn must stay as
        // BuildRasterShape made it.
        CShape placed;
        PlaceOutline(placed, raster);
        bounds = DecoratedBoundsOf(placed, list, raster);
    }
    picture = std::make_unique<CArgbImage>(bounds);
    picture->Fill(0);
    RenderPictureFill(list.fill, *picture, nullptr, nullptr, raster.TextureLayoutOn(bounds));
    CLayerRenderer(*this, list, raster, bounds, shape).Run(*picture);
}

// Works at the stored size, with the default raster, so both masks must span the bounds that
// GetDecoratedBounds gives for it. The decoration list must exist.
int CGraphObject::RenderFrameMask(CByteMask& frameMask, CByteMask* clipMask, int index) const {
    RECT bounds;
    GetDecoratedBounds(bounds);
    return RenderFrameMaskOf(*decorations, bounds, frameMask, clipMask, index);
}

// Frames nest: each earlier one takes its margins and one and a half times its blur from every
// side, whether it is enabled or not. In bounds of 200 by 100, an earlier frame with margins of 10
// and blur 4 takes 16 per side and leaves 168 by 68.
int RenderFrameMaskOf(const CAdronList& decorations, const RECT& bounds, CByteMask& frameMask,
                      CByteMask* clipMask, int index) {
    RECT r{0, 0, RectWidth(bounds), RectHeight(bounds)};
    const auto& list = decorations.decorations;
    for (int i = 0; i < index && i < int(list.size()); ++i) {
        if (list[size_t(i)]->kind != CAdron::kFrame)
            continue;
        const auto& earlier = static_cast<const CFrameAdron&>(*list[size_t(i)]);
        r.left += earlier.margins.left;
        r.top += earlier.margins.top;
        r.right -= earlier.margins.right;
        r.bottom -= earlier.margins.bottom;
        const int reach = earlier.blur * 3 / 2;
        r = InflateBy(r, -reach, -reach);
    }
    // Cleared before the checks below, so a return of 0 leaves both masks empty.
    frameMask.Fill(0);
    if (clipMask)
        clipMask->Fill(0);
    if (index < 0 || index >= int(list.size()) || list[size_t(index)]->kind != CAdron::kFrame)
        return 0;
    const auto& frame = static_cast<const CFrameAdron&>(*list[size_t(index)]);
    const int t = frame.thickness;
    if (t <= 0)
        return 0;
    const int reach = frame.blur * 3 / 2;
    // This frame's own blur takes its room too, and 2 more pixels stay clear on each side: 168 by
    // 68 without blur becomes 164 by 64.
    r = InflateBy(InflateBy(r, -reach, -reach), -2, -2);
    const int mode = decorations.rasterMode;

    // Needs the size alone, since RasterRoundRect disregards a mask's origin.
    CByteMask hole(frameMask.width, frameMask.height);
    // With square corners, or too little room for two bands, the outer rectangle is filled and the
    // inner one cut out. When nothing is left inside, no hole is cut and the frame stays solid.
    if (frame.cornerRadius == 0 || RectWidth(r) < 2 * t || RectHeight(r) < 2 * t) {
        if (RectWidth(r) > 0 && RectHeight(r) > 0)
            RasterRoundRect(r, ClampRadius(frame.cornerRadius, r), mode, 0.0f, frameMask);
        // Copied before the hole is cut, so the clip keeps the frame's interior and drops what
        // lies outside.
        if (clipMask)
            clipMask->CopyFrom(frameMask);
        const RECT inner = InflateBy(r, -t, -t);
        if (RectWidth(inner) > 0 && RectHeight(inner) > 0) {
            RasterRoundRect(inner, ClampRadius(frame.cornerRadius, inner), mode, 0.0f, hole);
            frameMask.Subtract(hole);
        }
        return 1;
    }
    const RECT inner = InflateBy(r, -t, -t);
    // The inner rectangle is rasterised grown by t, which makes the outer edge, and then again
    // without growth as the hole. A corner radius of 12 with t = 5 gives 7 inside and 12 outside,
    // so the band keeps its thickness round the corner.
    const int radius = ClampRadius(frame.cornerRadius - t, inner);
    RasterRoundRect(inner, radius, mode, float(t), frameMask);
    if (clipMask)
        clipMask->CopyFrom(frameMask);
    RasterRoundRect(inner, radius, mode, 0.0f, hole);
    frameMask.Subtract(hole);
    return 1;
}
