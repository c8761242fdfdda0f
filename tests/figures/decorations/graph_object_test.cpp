/*
 * Renders a CGraphObject with different outlines, decoration stacks, masks and modes, then checks
 * the resulting pixels, bounds and return codes. Most tests follow one path: set the outline,
 * append decorations, adjust their fields, call RenderImage, and read object.picture. Pixel
 * coordinates are those of the outline, so (0, 0) is the star's centre and negative y is up. The
 * order in which decorations are added matters, because earlier ones are drawn on top and a shadow
 * shifts the layers after it.
 */
#include "figure_fixture.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/decorations/adron_part.h"
#include "figures/decorations/graph_object.h"
#include "star_shape.h"

namespace {

using GraphObject = FigureGL;

// A star of outer radius 30 and inner radius 13 on the origin.
void MakeStarObject(CGraphObject& object) {
    object.outline = MakeStar(30, 13);
}

// Returns a reference to the decoration held in the object's list, so fields set through it
// afterwards take effect at the next RenderImage.
template <class T> T& Add(CGraphObject& object, uint32_t colour) {
    return AddDecoration<T>(*object.decorations, colour);
}

// Measures a copy, so rasterising it leaves the object's outline alone. This gives the tests an
// expected value that doesn't come from GetDecoratedBounds.
RECT OutlineBounds(const CGraphObject& object) {
    CShape shape;
    shape.Copy(*object.outline);
    shape.BuildRaster();
    return shape.CalcBounds();
}

TEST_F(GraphObject, WithoutDecorationsThePictureIsTheListFill) {
    CGraphObject object;
    MakeStarObject(object);
    object.decorations->fill.colour = 0xFF00FF00;
    RECT bounds;
    object.GetDecoratedBounds(bounds);
    EXPECT_EQ(bounds, OutlineBounds(object));
    EXPECT_EQ(object.RenderImage(), 0); // no mask path: nothing clips
    ASSERT_TRUE(object.picture);
    EXPECT_EQ(object.picture->rect, bounds);
    // Every pixel counts here, including those outside the star: without a face the fill is not
    // cut to the outline.
    for (size_t i = 0; i < object.picture->PixelCount(); ++i)
        ASSERT_EQ(object.picture->Pixels()[i], 0xFF00FF00u) << i;
}

TEST_F(GraphObject, FaceCoversTheStarOnly) {
    CGraphObject object;
    MakeStarObject(object);
    Add<CFaceAdron>(object, 0xFFFF0000);
    object.RenderImage();
    const CArgbImage& p = *object.picture;
    EXPECT_EQ(PixelAt(p, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(p, 0, -26), 0xFFFF0000u); // inside the top point
    // (20, 20) is about 28.3 from the centre, still within the outer radius of 30, so only the
    // notch between two points can leave it clear.
    EXPECT_EQ(Alpha(PixelAt(p, 20, 20)), 0u);   // between two points
}

TEST_F(GraphObject, EdgesMakeRingsAroundTheOutline) {
    CGraphObject object;
    MakeStarObject(object);
    CEdgeAdron& first = Add<CEdgeAdron>(object, 0xFF0000FF);
    first.mode = 1;
    first.width = 3.0f;
    object.RenderImage();
    // Mode 1: only the ring outside the outline.
    EXPECT_EQ(Alpha(PixelAt(*object.picture, 0, 0)), 0u);
    // The tip is at y = -30, so -32 lies 2 outside it, within the ring's width of 3, while -38
    // lies 8 outside and beyond it.
    EXPECT_EQ(PixelAt(*object.picture, 0, -32), 0xFF0000FFu);
    EXPECT_EQ(Alpha(PixelAt(*object.picture, 0, -38)), 0u);

    // A second edge of mode 3 covers everything out to both depths; of mode
    // 1 only its own ring.
    CEdgeAdron& second = Add<CEdgeAdron>(object, 0xFF00FF00);
    // Widths add up outwards: 3 for the first edge and 4 for this one reach 7 past the outline. At
    // y = -36, 6 past the tip, only the second edge can show.
    second.width = 4.0f;
    second.mode = 3;
    object.RenderImage();
    EXPECT_EQ(PixelAt(*object.picture, 0, 0), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(*object.picture, 0, -32), 0xFF0000FFu); // the first stays on top
    EXPECT_EQ(PixelAt(*object.picture, 0, -36), 0xFF00FF00u);
    // The same object is rendered again after a field change, so the centre filled by mode 3 must
    // become clear, with nothing kept from the previous picture.
    second.mode = 1;
    object.RenderImage();
    EXPECT_EQ(Alpha(PixelAt(*object.picture, 0, 0)), 0u);
    EXPECT_EQ(PixelAt(*object.picture, 0, -36), 0xFF00FF00u);
}

TEST_F(GraphObject, ShadowOfModeOneCopiesThePreviousLayerOnePixelDownRight) {
    CGraphObject object;
    MakeStarObject(object);
    Add<CFaceAdron>(object, 0xFFFF0000);
    CShadowAdron& shadow = Add<CShadowAdron>(object, 0xFF000000);
    shadow.mode = 1;
    shadow.blur = 0;
    RECT withShadow;
    object.GetDecoratedBounds(withShadow);
    const RECT plain = OutlineBounds(object);
    // With no blur the shadow adds only its one-pixel shift, so the right and bottom edges grow by
    // 1 while left and top stay put.
    EXPECT_EQ(withShadow, (RECT{plain.left, plain.top, plain.right + 1, plain.bottom + 1}));

    object.RenderImage();
    const CArgbImage& p = *object.picture;
    // The face stays on top; the shadow shows only along the lower right,
    // and every shadow pixel has the face one pixel up and left of it.
    int shadowPixels = 0;
    // Starts one row and one column in, so that the look-up at (x - 1, y - 1) below stays inside
    // the picture.
    for (int y = p.rect.top + 1; y < p.rect.bottom; ++y) {
        for (int x = p.rect.left + 1; x < p.rect.right; ++x) {
            const uint32_t pixel = PixelAt(p, x, y);
            // Keeps only nearly opaque pixels with little red. The face has red 255 and is
            // skipped, as are the blended pixels along its edge.
            if (Alpha(pixel) < 200 || ((pixel >> 16) & 0xFF) > 40)
                continue;
            ++shadowPixels;
            EXPECT_GT(Alpha(PixelAt(p, x - 1, y - 1)), 0u) << x << "," << y;
            EXPECT_GE(x + y, -10) << "shadow on the upper left at " << x << "," << y;
        }
    }
    // Without this, a picture with no shadow at all would pass the loop above.
    EXPECT_GT(shadowPixels, 3);

    // Later layers move by (1.414, 1.414), drawn at whole pixels: a ring
    // around the moved outline is centred one pixel right of the star.
    CEdgeAdron& ring = Add<CEdgeAdron>(object, 0xFF00FF00);
    ring.mode = 1;
    ring.width = 3.0f;
    object.RenderImage();
    const CArgbImage& withRing = *object.picture;
    // The limits start crossed over, so if no green pixel is found minX stays above maxX and the
    // ASSERT_LT fails.
    int minX = 1000, maxX = -1000;
    for (int y = withRing.rect.top; y < withRing.rect.bottom; ++y)
        for (int x = withRing.rect.left; x < withRing.rect.right; ++x)
            if (((PixelAt(withRing, x, y) >> 8) & 0xFF) > 200) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    ASSERT_LT(minX, maxX);
    // The tolerance accepts centres from 0.4 to 1.6, which rejects both an unmoved ring at 0 and
    // one moved by 2. For example, limits of -30 and 32 give exactly 1.
    EXPECT_NEAR((minX + maxX) / 2.0, 1.0, 0.6);
}

TEST_F(GraphObject, CastShadowLiesBelowTheStar) {
    CGraphObject object;
    MakeStarObject(object);
    Add<CFaceAdron>(object, 0xFFFF0000);
    CShadowAdron& shadow = Add<CShadowAdron>(object, 0xFF000000);
    shadow.mode = 2;
    shadow.blur = 0;
    shadow.distance = 0;
    shadow.castPoint = CVector3(0.3f, 0.5f, 10.0f);
    RECT source;
    object.GetShadowSourceRect(source, shadow);
    EXPECT_EQ(source, OutlineBounds(object));
    RECT other;
    // Index 0 is the face, added before the shadow. It has no cast shadow, so its source rect must
    // come back empty.
    object.GetShadowSourceRect(other, *object.decorations->decorations[0]);
    EXPECT_TRUE(IsRectEmpty(other));

    object.RenderImage();
    const CArgbImage& p = *object.picture;
    // Only pure opaque black is counted, so blended edges don't matter. The split sits 2 rows
    // above the star's bottom, allowing the shadow to overlap its lowest rows.
    int below = 0, above = 0;
    for (int y = p.rect.top; y < p.rect.bottom; ++y)
        for (int x = p.rect.left; x < p.rect.right; ++x)
            if (PixelAt(p, x, y) == 0xFF000000u)
                (y >= source.bottom - 2 ? below : above)++;
    EXPECT_GT(below, 50);
    EXPECT_EQ(above, 0);
    EXPECT_GE(p.rect.bottom, source.bottom + 20);
}

TEST_F(GraphObject, FrameBandAndClip) {
    // A 100 x 60 rectangle outline; no margins, so the frame hugs the bounds.
    CGraphObject object;
    CBezierPath path;
    // The path itself is 96 by 56; the bounds asserted below are 4 larger in both directions.
    const RECT r{-48, -28, 48, 28};
    path.CreateShape(kShapeRectangle, &r, 0.0f);
    path.SetClosed(1);
    object.outline = std::make_unique<CShape>();
    object.outline->AddPath(path, 1);
    CFrameAdron& frame = Add<CFrameAdron>(object, 0xFF9F6F00);
    frame.margins = RECT{0, 0, 0, 0};
    frame.clip = 0;
    RECT bounds;
    object.GetDecoratedBounds(bounds);
    // These sizes must be fatal checks, because the look-up below uses 100 as the row length of
    // the mask.
    ASSERT_EQ(RectWidth(bounds), 100);
    ASSERT_EQ(RectHeight(bounds), 60);

    CByteMask band(bounds.left, bounds.top, bounds.right, bounds.bottom);
    EXPECT_EQ(object.RenderFrameMask(band, nullptr, 0), 1);
    // Takes coordinates counted from the mask's top left corner, not from the outline's origin, so
    // (50, 30) is the middle.
    auto at = [&](int x, int y) { return int(band.Data()[size_t(y) * 100 + size_t(x)]); };
    // Inside the frame rect (2 in from the bounds) a band 8 wide.
    EXPECT_EQ(at(50, 1), 0);
    // The band covers rows 2 to 9: row 1 is still outside it, 5 and 8 are within, and 12 is past
    // its inner edge.
    EXPECT_EQ(at(50, 5), 255);
    EXPECT_EQ(at(50, 8), 255);
    EXPECT_EQ(at(50, 12), 0);
    EXPECT_EQ(at(5, 30), 255);
    EXPECT_EQ(at(50, 30), 0);
    // Rounded: the very corner of the frame rect is left out.
    EXPECT_EQ(at(2, 2), 0);

    frame.thickness = 0;
    CByteMask clip(bounds.left, bounds.top, bounds.right, bounds.bottom);
    // Filled with a non-zero value so that the clearing can be seen; band likewise still holds the
    // frame drawn above. With zero thickness the call returns 0 and must leave both masks empty.
    clip.Fill(7);
    EXPECT_EQ(object.RenderFrameMask(band, &clip, 0), 0);
    for (size_t i = 0; i < band.ByteCount(); ++i)
        ASSERT_EQ(band.Data()[i] + clip.Data()[i], 0);
    object.RenderImage();
    for (size_t i = 0; i < object.picture->PixelCount(); ++i)
        ASSERT_EQ(Alpha(object.picture->Pixels()[i]), 0u);
}

TEST_F(GraphObject, ClippingFrameCutsThePicture) {
    CGraphObject object;
    MakeStarObject(object);
    object.decorations->fill.colour = 0xFF404040;
    CFrameAdron& frame = Add<CFrameAdron>(object, 0xFF9F6F00);
    frame.clip = 1;
    object.RenderImage();
    // Outside the frame's outer shape (the corners) the picture is clear.
    const CArgbImage& p = *object.picture;
    EXPECT_EQ(Alpha(PixelAt(p, p.rect.left, p.rect.top)), 0u);
    EXPECT_EQ(PixelAt(p, 0, 0), 0xFF404040u);
}

TEST_F(GraphObject, DisabledDecorationShapesMasksButDrawsNothing) {
    CGraphObject object;
    MakeStarObject(object);
    // Added before the face because its offset applies only to later layers.
    CShadowAdron& shadow = Add<CShadowAdron>(object, 0xFF000000);
    shadow.mode = 1;
    shadow.blur = 0;
    shadow.distance = 8;
    shadow.enabled = 0;
    Add<CFaceAdron>(object, 0xFFFF0000);
    object.RenderImage();
    // Nothing black; the face has moved with the hidden shadow's offset.
    const CArgbImage& p = *object.picture;
    for (size_t i = 0; i < p.PixelCount(); ++i)
        ASSERT_NE(p.Pixels()[i], 0xFF000000u);
    EXPECT_EQ(PixelAt(p, 5, 5), 0xFFFF0000u);
    // A distance of 8 along the diagonal is about 5.7 each way, which brings the tip from y = -30
    // to about -24. A face that had not moved would still cover (0, -27).
    EXPECT_EQ(Alpha(PixelAt(p, 0, -27)), 0u);
}

TEST_F(GraphObject, MaskPathClipsThePicture) {
    CGraphObject object;
    MakeStarObject(object);
    Add<CFaceAdron>(object, 0xFFFF0000);
    const RECT left{-40, -40, 0, 40};
    object.GetMaskPath().CreateShape(kShapeRectangle, &left, 0.0f);
    object.GetMaskPath().SetClosed(1);
    // No feather gives a hard edge at x = 0, so points 5 to either side are fully kept or fully
    // cut.
    object.GetObjectAttr().feather = 0;
    EXPECT_EQ(object.RenderImage(), 1);
    EXPECT_EQ(PixelAt(*object.picture, -5, 0), 0xFFFF0000u);
    EXPECT_EQ(Alpha(PixelAt(*object.picture, 5, 0)), 0u);
}

TEST_F(GraphObject, BrushModeStrokesTheOutline) {
    CGraphObject object;
    MakeStarObject(object);
    object.renderMode = CGraphObject::kRenderBrush;
    object.fill.colour = 0xFF123456;
    RECT bounds;
    object.GetDecoratedBounds(bounds);
    RECT dab;
    object.brush.GetDabRect(dab);
    const RECT plain = OutlineBounds(object);
    // A stroke centred on the outline reaches half a dab beyond it, plus one pixel of margin: a
    // dab 10 wide would move the left edge by 6.
    EXPECT_EQ(bounds.left, plain.left - (RectWidth(dab) / 2 + 1));
    EXPECT_EQ(object.RenderImage(), 0);
    ASSERT_TRUE(object.picture);
    int painted = 0;
    for (size_t i = 0; i < object.picture->PixelCount(); ++i)
        painted += Alpha(object.picture->Pixels()[i]) != 0;
    EXPECT_GT(painted, 100);
    // The outline is back where it was.
    EXPECT_EQ(OutlineBounds(object), plain);
    // Other modes draw nothing.
    object.renderMode = 5;
    // RenderImage also returns 0 after a successful brush stroke, so the old picture is dropped
    // first and its absence shows that nothing was drawn.
    object.picture.reset();
    EXPECT_EQ(object.RenderImage(), 0);
    EXPECT_FALSE(object.picture);
}

TEST_F(GraphObject, PerspectiveAndShearShapeTheDistortedOutline) {
    CGraphObject object;
    MakeStarObject(object);
    const RECT plain = OutlineBounds(object);
    // Shear is in percent: 50 moves a point at height 30 by 15. The check takes the absolute
    // value, so either direction passes.
    object.shear = CFPoint(50, 0);
    // The top point (0, -30) slides sideways by half its height.
    const CBezierNode& top = object.GetDistortedShape().contours[0]->nodes[0];
    EXPECT_NEAR(std::fabs(top.anchor.x), 15.0f, 1e-4f);
    EXPECT_NEAR(top.anchor.y, -30.0f, 1e-4f);
    RECT bounds;
    object.GetDecoratedBounds(bounds);
    EXPECT_NE(bounds, plain);
    // The outline itself is left alone.
    EXPECT_NEAR(object.outline->contours[0]->nodes[0].anchor.x, 0.0f, 1e-4f);
}

TEST_F(GraphObject, InterpolationBlendsMaskDecorationsAndDistortion) {
    CGraphObject from, to, out;
    MakeStarObject(from);
    MakeStarObject(to);
    MakeStarObject(out);
    from.GetObjectAttr().feather = 20;
    to.GetObjectAttr().feather = 0;
    from.shear = CFPoint(10, 0);
    to.perspective = CFPoint(0, 40);
    Add<CEdgeAdron>(from, 0xFF000000).width = 2.0f;
    Add<CEdgeAdron>(to, 0xFF000000).width = 6.0f;
    Add<CEdgeAdron>(out, 0xFF000000);
    // At 0.25 each value is three parts from and one part to: feather 20 to 0 gives 15, shear 10
    // to 0 gives 7.5, perspective 0 to 40 gives 10, and width 2 to 6 gives 3. The widths land in
    // the edge that out already holds at the same index.
    out.Interpolate(from, to, 0.25f, 0);
    EXPECT_EQ(out.GetObjectAttr().feather, 15);
    EXPECT_FLOAT_EQ(out.shear.x, 7.5f);
    EXPECT_FLOAT_EQ(out.perspective.y, 10.0f);
    EXPECT_FLOAT_EQ(static_cast<CEdgeAdron&>(*out.decorations->decorations[0]).width, 3.0f);
}

TEST_F(GraphObject, UploadsThePictureAsATexture) {
    CGraphObject object;
    // Nothing has been rendered yet, so there is no picture to upload and the call reports 0.
    EXPECT_EQ(object.UploadPicture(), 0);
    MakeStarObject(object);
    Add<CFaceAdron>(object, 0xFFFF0000);
    object.RenderImage();
    EXPECT_EQ(object.UploadPicture(), 1);
    EXPECT_GT(object.texture.GetTextureName(), 0);
}

} // namespace
