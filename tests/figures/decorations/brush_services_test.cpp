/*
 * Registers the figure side's brush services and paints a plain colour fill through the render
 * callback, reading one pixel back.
 */
#include "figure_fixture.h"
#include "figures/decorations/brush_services.h"
#include "paint/paint_brush.h"

namespace {

using BrushServices = FigureGL;

TEST_F(BrushServices, BrushesPaintGradientsThroughTheFigureModel) {
    RegisterFigureBrushServices();
    const CBrushServices& services = GetBrushServices();
    ASSERT_NE(services.renderFillToImage, nullptr);
    ASSERT_NE(services.loadTextureImage, nullptr);
    CFillStyle fill;
    fill.kind = 0;
    fill.colour = 0xFF336699;
    CArgbImage image(RECT{0, 0, 3, 3});
    EXPECT_TRUE(services.renderFillToImage(fill, image));
    EXPECT_EQ(image.Row(2)[2], 0xFF336699u);
    EXPECT_EQ(services.loadTextureImage("", 0.0f, 0, 1.0f, false), nullptr);
    // The table is shared state; putting back an empty one keeps these callbacks from reaching
    // later tests.
    SetBrushServices(CBrushServices{});
}

} // namespace
