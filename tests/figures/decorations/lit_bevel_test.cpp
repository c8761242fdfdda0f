#include "figures/decorations/adron_part.h"
#include "figures/decorations/decoration_compose.h"
#include "foundation/fill/light_params.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/geometry/segment_grid.h"
#include "foundation/raster/outline_raster.h"
#include "foundation/raster/shape.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A 40 x 40 layer over a square outline from (10, 10) to (30, 30), its
// segment grid and raster as the layered renderer makes them.
struct CSquareBevel {
    CShape shape;
    CSegmentGrid grid;
    CByteMask mask{40, 40};
    CArgbImage layer{RECT{0, 0, 40, 40}};
    CArgbImage result{RECT{0, 0, 40, 40}};
    CLightPart part;

    explicit CSquareBevel(float depth) {
        CBezierPath path;
        const RECT square{10, 10, 30, 30};
        path.CreateShape(kShapeRectangle, &square, 0.0f);
        path.SetClosed(1);
        shape.AddPath(path, 1);
        grid.SetRect(RECT{0, 0, 40, 40});
        part.depth = depth;
        part.light.direction = CVector3(0.3f, -0.4f, 0.8f);
        shape.BuildSegmentGrid(grid, int(depth) + 2, 0.0f, 0.0f);
        mask.Fill(255);
        layer.Fill(0xFFC8A064);
        result.Fill(0);
    }
    ~CSquareBevel() { grid.Free(); }

    void Compose() { ComposeLitBevel(part, *shape.GetRaster(), grid, mask, layer, result); }
    // What the light gives a surface point of the layer's colour.
    uint32_t Lit(int x, int y, float z, const CVector3& normal) const {
        CVector3 position(float(x - 20), float(y - 20), z);
        position.w = 1.0f;
        return ShadeLitPixel(position, normal, part.light, 0xFFC8A064);
    }
};

TEST(ComposeLitBevel, OnTheOutlineTheSurfaceFacesTheViewerAtFullHeight) {
    CSquareBevel bevel(4.0f);
    ASSERT_NE(bevel.shape.GetRaster(), nullptr);
    bevel.Compose();
    EXPECT_EQ(bevel.result.Row(10)[20], bevel.Lit(20, 10, 4.0f, CVector3(0, 0, 1)));
    EXPECT_EQ(bevel.result.Row(20)[30], bevel.Lit(30, 20, 4.0f, CVector3(0, 0, 1)));
}

TEST(ComposeLitBevel, BeyondTheDepthTheSurfaceIsLevelAndFacesAwayFromTheOutline) {
    CSquareBevel bevel(4.0f);
    bevel.Compose();
    // Five pixels below the top edge (within the grid's margin of 6): the
    // nearest point is straight up.
    EXPECT_EQ(bevel.result.Row(15)[20], bevel.Lit(20, 15, 0.0f, CVector3(0, 1, 0)));
    // Half way down the bevel: height and tilt of the quarter round.
    const float k = 2.0f / 4.0f, z = std::sqrt(1.0f - k * k);
    EXPECT_EQ(bevel.result.Row(12)[20], bevel.Lit(20, 12, z * 4.0f, CVector3(0, k, z)));
}

TEST(ComposeLitBevel, MaskScalesAndSkips) {
    CSquareBevel bevel(4.0f);
    bevel.mask.Data()[15 * 40 + 20] = 128;
    bevel.mask.Data()[10 * 40 + 20] = 0;
    bevel.Compose();
    EXPECT_EQ(bevel.result.Row(15)[20] >> 24, 128u);
    EXPECT_EQ(bevel.result.Row(10)[20], 0u);
    EXPECT_EQ(bevel.layer.Row(10)[20], 0xFFC8A064u);
}

TEST(ComposeLitBevel, PixelsFarFromTheOutlineAreDefined) {
    // Depth 1: the grid lists segments within 3 pixels only. The pixels
    // before the first one near the outline take its values; every pixel
    // comes out the same on every run.
    CSquareBevel first(1.0f), second(1.0f);
    first.Compose();
    second.Compose();
    for (size_t i = 0; i < first.result.PixelCount(); ++i)
        ASSERT_EQ(first.result.Pixels()[i], second.result.Pixels()[i]) << i;
    EXPECT_EQ(first.result.Row(0)[0] >> 24, 255u);
    // Depth 0 draws as a bevel of no rounded part: level everywhere.
    CSquareBevel none(0.0f);
    none.Compose();
    EXPECT_EQ(none.result.Row(11)[20], none.Lit(20, 11, 0.0f, CVector3(0, 1, 0)));
}

} // namespace
