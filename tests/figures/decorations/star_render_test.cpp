// A star figure rendered off screen with each kind of fill, decoration and
// border part, checked by colours at named points, coverage and offsets,
// and a few pictures against stored goldens.
#include "figure_fixture.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/decorations/adron_part.h"
#include "figures/decorations/graph_object.h"
#include "figures/kinds/curver_object.h"
#include "figures/kinds/star_object.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/imagefile/image_file_reader.h"
#include "golden_image.h"
#include "picture_request.h"
#include "star_shape.h"
#include "test_support.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using StarRender = FigureGL;

constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

// The stars' pictures are made for output frames of a 320 x 240 project at
// scale output pixels per canvas unit.
CFrameRequest StarRequest(float scale) {
    return PictureRequest(POINT{320, 240}, scale);
}

int Channel(uint32_t p, int shift) {
    return int((p >> shift) & 0xFF);
}
// Largest channel difference.
int Difference(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift = 0; shift < 32; shift += 8)
        d = std::max(d, std::abs(Channel(a, shift) - Channel(b, shift)));
    return d;
}

struct CStar {
    CGraphObject object;

    CStar() { object.outline = MakeStar(40, 17); }

    template <class T> T& Add(uint32_t colour = 0xFFFF0000) {
        return AddDecoration<T>(*object.decorations, colour);
    }
    const CArgbImage& Render() {
        object.RenderImage();
        return *object.picture;
    }
    int Covered(uint32_t minimumAlpha = 1) const {
        int n = 0;
        for (size_t i = 0; i < object.picture->PixelCount(); ++i)
            n += Alpha(object.picture->Pixels()[i]) >= minimumAlpha;
        return n;
    }
};

// The five-pointed star of radius 40 the larger-scale tests draw.
void ShapePlainStar(CStarObject& star) {
    star.radius = 40;
    star.SetStarParams(0.5f, 5, 0.0f, 0.0f, 1);
}

// Calls visit(one, block) for every pixel of the canvas-size picture: one
// is the pixel, block[k] the sum of channel k (blue, green, red, alpha)
// over the scale x scale pixels of the larger picture that stand for it.
template <class Visit>
void ForEachEnlargedPixel(const CArgbImage& canvas, const CArgbImage& larger, int scale,
                          Visit visit) {
    for (int y = canvas.rect.top; y < canvas.rect.bottom; ++y)
        for (int x = canvas.rect.left; x < canvas.rect.right; ++x) {
            int block[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    for (int k = 0; k < 4; ++k)
                        block[k] += Channel(PixelAt(larger, scale * x + dx, scale * y + dy), 8 * k);
            visit(PixelAt(canvas, x, y), block);
        }
}

CGradientFill RedToBlue(int kind) {
    return TwoStopGradient(kRed, kBlue, kind);
}

struct GradientCase {
    const char* name;
    int kind;
    // Points from the picture's centre where the first and the last stop
    // show.
    POINT redPoint;
    POINT bluePoint;
};

TEST_F(StarRender, FaceFilledWithEachGradientKind) {
    const GradientCase cases[] = {
        // Linear at 0 degrees: left to right over the picture.
        {"linear", 0, POINT{-30, -6}, POINT{30, -6}},
        // Radial: from the picture's centre out to its corners.
        {"radial", 1, POINT{0, 0}, POINT{-21, 32}},
        // Angular: a turn starting along +x and turning down (clockwise on
        // screen), closing just above +x.
        {"angular", 2, POINT{12, 2}, POINT{12, -5}},
        // Following the outline: the edge first, the middle last.
        {"outline", 3, POINT{0, -34}, POINT{0, 4}},
    };
    for (const GradientCase& c : cases) {
        CStar star;
        CFaceAdron& face = star.Add<CFaceAdron>();
        face.fill.kind = 1;
        face.fill.SetGradient(RedToBlue(c.kind));
        const CArgbImage& p = star.Render();
        const int cx = p.rect.left + p.Width() / 2, cy = p.rect.top + p.Height() / 2;
        const uint32_t red = PixelAt(p, cx + c.redPoint.x, cy + c.redPoint.y);
        const uint32_t blue = PixelAt(p, cx + c.bluePoint.x, cy + c.bluePoint.y);
        EXPECT_EQ(Alpha(red), 255u) << c.name;
        EXPECT_EQ(Alpha(blue), 255u) << c.name;
        EXPECT_GT(Channel(red, 16), Channel(red, 0) + 64) << c.name << std::hex << " " << red;
        EXPECT_GT(Channel(blue, 0), Channel(blue, 16) + 64) << c.name << std::hex << " " << blue;
        EXPECT_EQ(Alpha(PixelAt(p, 30, 30)), 0u) << c.name; // outside the star
    }
}

TEST_F(StarRender, FaceFilledWithATiledPicture) {
    CTempHome home;
    const uint32_t tile[4] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
    const std::string path = home.Path() + "/tile.png";
    CImageFileReader writer;
    ASSERT_EQ(writer.Save(path, 0, 0, 2, 2, tile, 0), 1);
    CStar star;
    CFaceAdron& face = star.Add<CFaceAdron>();
    face.fill.kind = 2;
    face.fill.SetImageFile(path);
    static_cast<CImageFill*>(face.fill.typedPart.get())->placement.fillStyle = 1;
    const CArgbImage& p = star.Render();
    // Tiles run from the picture's top-left corner.
    for (const POINT at : {POINT{0, 0}, POINT{1, 0}, POINT{0, 1}, POINT{-5, 10}, POINT{3, -20}}) {
        const int tx = (at.x - p.rect.left) % 2, ty = (at.y - p.rect.top) % 2;
        EXPECT_EQ(PixelAt(p, at.x, at.y), tile[ty * 2 + tx]) << at.x << "," << at.y;
    }
}

// A picture rasterised for a larger output tiles the picture enlarged with
// it: each tile pixel covers scale x scale pixels, as it covers one canvas
// pixel on the canvas.
TEST_F(StarRender, TiledPictureKeepsItsCanvasSizeAtLargerScales) {
    CTempHome home;
    const uint32_t tile[4] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
    const std::string path = home.Path() + "/tile.png";
    CImageFileReader writer;
    ASSERT_EQ(writer.Save(path, 0, 0, 2, 2, tile, 0), 1);
    const auto makeStar = [&path](CStarObject& star) {
        ShapePlainStar(star);
        auto face = std::make_unique<CFaceAdron>();
        face->fill.kind = 2;
        face->fill.SetImageFile(path);
        static_cast<CImageFill*>(face->fill.typedPart.get())->placement.fillStyle = 1;
        star.decorations->decorations.push_back(std::move(face));
    };
    CStarObject canvasStar;
    makeStar(canvasStar);
    canvasStar.RenderImageIfModified(StarRequest(1.0f));
    const RECT canvasPicture = canvasStar.picture->rect;
    for (int scale : {2, 3}) {
        CStarObject star;
        makeStar(star);
        star.RenderImageIfModified(StarRequest(float(scale)));
        const CArgbImage& p = *star.picture;
        // Tiles run from the canvas-size picture's top-left corner, scale
        // pixels a tile pixel; checked over the middle of the star.
        const int left = canvasPicture.left * scale;
        const int top = canvasPicture.top * scale;
        ASSERT_LT(left, -12 * scale);
        ASSERT_LT(top, -12 * scale);
        int checked = 0, wrong = 0;
        for (int py = -12 * scale; py < 12 * scale; ++py)
            for (int px = -12 * scale; px < 12 * scale; ++px) {
                const int tx = (px - left) / scale % 2;
                const int ty = (py - top) / scale % 2;
                ++checked;
                wrong += PixelAt(p, px, py) != tile[ty * 2 + tx];
            }
        EXPECT_GT(checked, 1000);
        EXPECT_EQ(wrong, 0) << "at " << scale;
    }
}

// An open outline drawn by its decorations is as wide on the canvas on a
// picture rasterised for a larger output: its covered area grows with the
// square of the scale.
TEST_F(StarRender, OpenOutlineKeepsItsLineWidthAtLargerScales) {
    CBezierPath path;
    path.AddNode(0, 0);
    path.AddNode(50, 20);
    path.AddNode(90, 0);
    path.SetClosed(0);
    for (int scale : {2, 3}) {
        CCurverObject curve(path, 6);
        curve.outline->contours.front()->lineWidth = 6.0f;
        curve.decorations->DeleteAll();
        AddDecoration<CFaceAdron>(*curve.decorations, kRed);
        const auto area = [](const CArgbImage& p) {
            double sum = 0;
            for (size_t i = 0; i < p.PixelCount(); ++i)
                sum += Alpha(p.Pixels()[i]) / 255.0;
            return sum;
        };
        curve.RenderImageIfModified(StarRequest(1.0f));
        const double canvas = area(*curve.picture);
        ASSERT_GT(canvas, 300.0);
        curve.RenderImageIfModified(StarRequest(float(scale)));
        EXPECT_NEAR(area(*curve.picture) / (scale * scale), canvas, canvas * 0.1) << scale;
    }
}

// The figures drawn at several scales below: every size that grows with the
// raster scale (decoration widths, blurs, distances, border depths, the
// mask's feather, an open line's width) and the distortions.
void MakeDecoratedStar(CStarObject& star) {
    ShapePlainStar(star);
    star.perspective = CFPoint(12.0f, 0.0f);
    star.shear = CFPoint(0.0f, 7.0f);
    BuildStarPath(star.GetMaskPath(), 36.0f, 20.0f, CFPoint(3.0f, 2.0f));
    star.mask.feather = 3;
    CAdronList& list = *star.decorations;
    list.DeleteAll();
    CFaceAdron& face = AddDecoration<CFaceAdron>(list, kRed);
    face.blur = 2;
    face.part = std::make_unique<CLightPart>();
    CEdgeAdron& edge = AddDecoration<CEdgeAdron>(list, kBlue);
    edge.blur = 1;
    edge.part = std::make_unique<CConcaveConvexPart>();
    CShadowAdron& shadow = AddDecoration<CShadowAdron>(list, 0xFF000000);
    shadow.mode = 2;
    shadow.distance = 5.0f;
    shadow.castPoint = CVector3(0.3f, 0.5f, 2.0f);
    AddDecoration<CBrushAdron>(list, 0xFF00FF00).brush.size = 4.0f;
    AddDecoration<CPipeAdron>(list, 0xFF808080).part =
        std::make_unique<CReliefPart>(CAdronPart::kStyle3D);
    AddDecoration<CFrameAdron>(list, 0xFF9F6F00).blur = 2;
}

void MakeOpenLine(CCurverObject& curve) {
    CBezierPath path;
    path.AddNode(0, 0);
    path.AddNode(50, 20);
    path.AddNode(90, 0);
    path.SetClosed(0);
    curve.SetOutlinePath(path);
    curve.outline->contours.front()->lineWidth = 6.0f;
    curve.decorations->DeleteAll();
    AddDecoration<CFaceAdron>(*curve.decorations, kRed);
    AddDecoration<CEdgeAdron>(*curve.decorations, kBlue).width = 2.0f;
}

struct ScaledFigureCase {
    const char* name;
    std::unique_ptr<CGraph> (*make)();
};

std::unique_ptr<CGraph> DecoratedStar() {
    auto star = std::make_unique<CStarObject>();
    MakeDecoratedStar(*star);
    return star;
}
std::unique_ptr<CGraph> OpenLine() {
    auto curve = std::make_unique<CCurverObject>();
    MakeOpenLine(*curve);
    return curve;
}

// Drawing a figure's picture only reads its geometry, which is stored with
// it: at every scale the figure's record keeps its bytes, and the picture
// is the one a fresh copy of the figure draws at that scale, whatever
// scales the figure was drawn at before.
TEST_F(StarRender, DrawingAtAnyScaleOnlyReadsTheGeometry) {
    const ScaledFigureCase cases[] = {{"decorated star", DecoratedStar}, {"open line", OpenLine}};
    for (const ScaledFigureCase& c : cases) {
        const std::unique_ptr<CGraph> figure = c.make();
        const std::vector<uint8_t> stored = StoreToBytes(*figure);
        for (float scale : {1.0f, 2.0f, 0.5f, 1.0f, 2.0f}) {
            figure->RenderImageIfModified(StarRequest(scale));
            EXPECT_EQ(StoreToBytes(*figure), stored) << c.name << " at " << scale;
            const std::unique_ptr<CGraph> fresh = c.make();
            fresh->RenderImageIfModified(StarRequest(scale));
            ASSERT_TRUE(figure->picture && fresh->picture) << c.name;
            const CArgbImage& drawn = *figure->picture;
            const CArgbImage& expected = *fresh->picture;
            ASSERT_EQ(drawn.rect, expected.rect) << c.name << " at " << scale;
            ASSERT_GT(drawn.PixelCount(), 0u) << c.name << " at " << scale;
            EXPECT_TRUE(
                std::equal(drawn.Pixels(), drawn.Pixels() + drawn.PixelCount(), expected.Pixels()))
                << c.name << " at " << scale;
        }
    }
}

TEST_F(StarRender, EveryDecorationKindDrawsWhereItShould) {
    // Face: the star's own area.
    {
        CStar star;
        star.Add<CFaceAdron>(kRed);
        const CArgbImage& p = star.Render();
        EXPECT_EQ(PixelAt(p, 0, 0), kRed);
        EXPECT_EQ(Alpha(PixelAt(p, 0, -44)), 0u);
    }
    // Edge: a ring outside the outline (mode 1, default).
    {
        CStar star;
        star.Add<CEdgeAdron>(kBlue);
        const CArgbImage& p = star.Render();
        EXPECT_EQ(Alpha(PixelAt(p, 0, 0)), 0u);
        EXPECT_EQ(PixelAt(p, 0, -42), kBlue);
    }
    // Shadow, directional smear: after a face it trails to the lower right.
    {
        CStar star;
        star.Add<CFaceAdron>(kRed);
        CShadowAdron& shadow = star.Add<CShadowAdron>(0xFF000000);
        shadow.blur = 0;
        shadow.distance = 6;
        const CArgbImage& p = star.Render();
        RECT bounds;
        star.object.GetDecoratedBounds(bounds);
        EXPECT_EQ(p.rect, bounds);
        // Below the bottom-right point of the star: shadow; mirrored on
        // the left: nothing.
        EXPECT_GT(Alpha(PixelAt(p, 26, 35)), 0u);
        EXPECT_LT(Channel(PixelAt(p, 26, 35), 16), 40);
        EXPECT_EQ(Alpha(PixelAt(p, -26, 29)), 0u);
    }
    // Frame: a band inside the decorated bounds, none in the middle.
    {
        CStar star;
        star.object.decorations->fill.colour = 0;
        CFrameAdron& frame = star.Add<CFrameAdron>(0xFF9F6F00);
        frame.clip = 0;
        const CArgbImage& p = star.Render();
        EXPECT_EQ(PixelAt(p, 0, p.rect.top + 6), 0xFF9F6F00u);
        EXPECT_EQ(Alpha(PixelAt(p, 0, 0)), 0u);
    }
    // Brush: stroke mode 2 paints the stroke along the outline everywhere.
    {
        CStar star;
        CBrushAdron& brush = star.Add<CBrushAdron>(kRed);
        brush.brush.paint.colour = 0xFF00FF00;
        brush.brush.size = 6.0f;
        const CArgbImage& p = star.Render();
        EXPECT_GT(Alpha(PixelAt(p, 0, -40)), 0u);
        EXPECT_GT(Channel(PixelAt(p, 0, -40), 8), 200);
        EXPECT_EQ(Alpha(PixelAt(p, 0, 0)), 0u);
    }
    // Pipe: a band on both sides of the outline.
    {
        CStar star;
        star.Add<CPipeAdron>(kBlue);
        const CArgbImage& p = star.Render();
        EXPECT_EQ(PixelAt(p, 0, -40), kBlue);
        EXPECT_EQ(Alpha(PixelAt(p, 0, -20)), 0u);
        EXPECT_EQ(Alpha(PixelAt(p, 0, 0)), 0u);
    }
}

struct PartCase {
    const char* name;
    std::unique_ptr<CAdronPart> (*make)();
};

std::unique_ptr<CAdronPart> ConcaveConvex() {
    return std::make_unique<CConcaveConvexPart>();
}
std::unique_ptr<CAdronPart> Relief3D() {
    return std::make_unique<CReliefPart>(CAdronPart::kStyle3D);
}
std::unique_ptr<CAdronPart> Drill() {
    return std::make_unique<CReliefPart>(CAdronPart::kDrill);
}
std::unique_ptr<CAdronPart> Emboss() {
    return std::make_unique<CReliefPart>(CAdronPart::kEmboss);
}
std::unique_ptr<CAdronPart> GradientPart() {
    auto part = std::make_unique<CGradientPart>();
    part->gradient = RedToBlue(0);
    return part;
}
std::unique_ptr<CAdronPart> LitBevel() {
    auto part = std::make_unique<CLightPart>();
    part->light.direction = CVector3(-0.5f, -0.5f, 0.7f);
    part->depth = 8.0f;
    return part;
}

TEST_F(StarRender, EveryBorderPartShadesTheFace) {
    CStar plain;
    plain.Add<CFaceAdron>(0xFF808080);
    const CArgbImage flat = plain.Render();
    const int flatCovered = plain.Covered(128);
    const PartCase cases[] = {
        {"concave convex", ConcaveConvex},
        {"3D style", Relief3D},
        {"drill", Drill},
        {"emboss", Emboss},
        {"gradient", GradientPart},
        {"lit bevel", LitBevel},
    };
    for (const PartCase& c : cases) {
        CStar star;
        CFaceAdron& face = star.Add<CFaceAdron>(0xFF808080);
        face.part = c.make();
        const CArgbImage& p = star.Render();
        ASSERT_EQ(p.rect, flat.rect) << c.name;
        int changed = 0;
        for (size_t i = 0; i < p.PixelCount(); ++i)
            changed += Difference(p.Pixels()[i], flat.Pixels()[i]) > 8;
        EXPECT_GT(changed, 100) << c.name;
        // The relief sits on the star: its middle is still drawn.
        EXPECT_GT(Alpha(PixelAt(p, 0, 0)), 200u) << c.name;
        if (face.part->kind != CAdronPart::kDrill && face.part->kind != CAdronPart::kEmboss) {
            EXPECT_NEAR(star.Covered(128), flatCovered, flatCovered / 20) << c.name;
        }
    }
    // The lit bevel stands highest on the outline and falls inwards, so with
    // the light from the upper left the inner slope along the top point's
    // right edge (facing left) is the brighter one.
    CStar lit;
    lit.Add<CFaceAdron>(0xFF808080).part = LitBevel();
    const CArgbImage& p = lit.Render();
    EXPECT_GT(Channel(PixelAt(p, 5, -25), 8), Channel(PixelAt(p, -5, -25), 8));
}

// A picture rasterised for a larger output shows each border part as the
// canvas-size picture does, enlarged: over the pixels both cover fully,
// each canvas pixel's colour and the mean of the scale x scale pixels over
// it differ by little on average. Slopes, offsets and blurs counted in
// pixels of the larger picture would come out narrower and steeper.
TEST_F(StarRender, BorderPartsKeepTheirCanvasSizeAtLargerScales) {
    struct CPartCase {
        const char* name;
        std::unique_ptr<CAdronPart> (*make)();
        bool onPipe;
        double mostMean; // mean largest channel difference, levels
    };
    const CPartCase cases[] = {
        {"concave convex", ConcaveConvex, false, 10},
        {"3D style", Relief3D, false, 10},
        {"drill", Drill, false, 14},
        {"emboss", Emboss, false, 15},
        {"lit bevel", LitBevel, false, 10},
        {"3D style pipe", Relief3D, true, 22},
    };
    for (const CPartCase& c : cases) {
        for (int scale : {2, 3}) {
            CStarObject star;
            ShapePlainStar(star);
            if (c.onPipe) {
                CPipeAdron& pipe = AddDecoration<CPipeAdron>(*star.decorations, 0xFF4060C0);
                pipe.width = 8;
                pipe.part = c.make();
            } else {
                AddDecoration<CFaceAdron>(*star.decorations, 0xFF808080).part = c.make();
            }
            star.RenderImageIfModified(StarRequest(1.0f));
            const CArgbImage canvas = *star.picture;
            star.RenderImageIfModified(StarRequest(float(scale)));
            const CArgbImage& larger = *star.picture;
            double sum = 0;
            int count = 0;
            ForEachEnlargedPixel(canvas, larger, scale, [&](uint32_t one, const int* block) {
                if (Alpha(one) != 255 || block[3] != 255 * scale * scale)
                    return;
                int most = 0;
                for (int k = 0; k < 3; ++k)
                    most =
                        std::max(most, std::abs(block[k] / (scale * scale) - Channel(one, 8 * k)));
                sum += most;
                ++count;
            });
            ASSERT_GT(count, 500) << c.name << " at " << scale;
            EXPECT_LT(sum / count, c.mostMean) << c.name << " at " << scale;
        }
    }
}

// A picture rasterised for a larger output blurs each decoration as far on
// the canvas as the canvas-size picture does: each canvas pixel's alpha and
// the mean alpha of the scale x scale pixels over it differ by little on
// average, over the pixels either covers. A blur that spreads less than
// scale times as far in pixels leaves harder edges.
TEST_F(StarRender, BlursSpreadAsFarOnTheCanvasAtLargerScales) {
    struct CBlurCase {
        const char* name;
        void (*add)(CAdronList&);
    };
    const CBlurCase cases[] = {
        {"face", [](CAdronList& list) { AddDecoration<CFaceAdron>(list, 0xFF808080).blur = 4; }},
        {"edge",
         [](CAdronList& list) {
             AddDecoration<CFaceAdron>(list, 0xFF808080);
             CEdgeAdron& edge = AddDecoration<CEdgeAdron>(list, 0xFF0000FF);
             edge.width = 4;
             edge.blur = 4;
         }},
        {"shadow",
         [](CAdronList& list) {
             AddDecoration<CFaceAdron>(list, 0xFF808080);
             CShadowAdron& shadow = AddDecoration<CShadowAdron>(list, 0xFF000000);
             shadow.mode = 1;
             shadow.distance = 6;
             shadow.blur = 3;
         }},
    };
    for (const CBlurCase& c : cases) {
        for (int scale : {2, 3}) {
            CStarObject star;
            ShapePlainStar(star);
            c.add(*star.decorations);
            star.RenderImageIfModified(StarRequest(1.0f));
            const CArgbImage canvas = *star.picture;
            star.RenderImageIfModified(StarRequest(float(scale)));
            const CArgbImage& larger = *star.picture;
            double sum = 0;
            int count = 0;
            ForEachEnlargedPixel(canvas, larger, scale, [&](uint32_t one, const int* block) {
                if (Alpha(one) == 0 && block[3] == 0)
                    return;
                sum += std::abs(double(block[3]) / (scale * scale) - int(Alpha(one)));
                ++count;
            });
            ASSERT_GT(count, 500) << c.name << " at " << scale;
            EXPECT_LT(sum / count, 3.0) << c.name << " at " << scale;
        }
    }
}

TEST_F(StarRender, LitBevelOfNoDepthIsTheLimitOfAShallowOne) {
    // Depth 0 would divide the distance by 0; it draws as every pixel lying
    // beyond the rounded part, which a very shallow bevel approaches.
    CStar flat, shallow;
    auto part = [](float depth) {
        auto p = std::make_unique<CLightPart>();
        p->light.direction = CVector3(-0.5f, -0.5f, 0.7f);
        p->depth = depth;
        return p;
    };
    flat.Add<CFaceAdron>(0xFF808080).part = part(0.0f);
    shallow.Add<CFaceAdron>(0xFF808080).part = part(0.001f);
    const CArgbImage& a = flat.Render();
    const CArgbImage& b = shallow.Render();
    ASSERT_EQ(a.rect, b.rect);
    int differing = 0;
    for (size_t i = 0; i < a.PixelCount(); ++i)
        differing += Difference(a.Pixels()[i], b.Pixels()[i]) > 2;
    EXPECT_LT(differing, 10);
    EXPECT_GT(Alpha(PixelAt(a, 0, 0)), 200u);
}

// A Brush decoration paints the same pixels every time it is drawn, whatever
// its style's randomness, and drawing it at twice the size in between (for
// a larger output) changes nothing of the canvas-size picture; the larger
// picture strokes the larger outline.
TEST_F(StarRender, BrushStrokesRepeatTheirPixelsAcrossRendersAndScales) {
    auto pixels = [](const CArgbImage& p) {
        return std::vector<uint32_t>(p.Pixels(), p.Pixels() + p.PixelCount());
    };
    auto covered = [](const CArgbImage& p) {
        int n = 0;
        for (size_t i = 0; i < p.PixelCount(); ++i)
            n += Alpha(p.Pixels()[i]) != 0;
        return n;
    };
    for (int style = CPaintBrush::kPaintBrush; style <= CPaintBrush::kCharCoal; ++style)
        for (float aspect : {1.0f, 0.5f}) {
            CStarObject star;
            ShapePlainStar(star);
            auto brush = std::make_unique<CBrushAdron>();
            brush->brush.size = 12;
            brush->brush.style = style;
            brush->brush.aspect = aspect;
            brush->brush.angle = 30;
            brush->brush.paint.SetSolidColour(0xFF00FF00);
            star.decorations->decorations.push_back(std::move(brush));
            star.RenderImageIfModified(StarRequest(1.0f));
            const RECT rect = star.picture->rect;
            const std::vector<uint32_t> first = pixels(*star.picture);
            const int once = covered(*star.picture);
            ASSERT_GT(once, 500) << style;
            star.SetModified(1);
            star.RenderImageIfModified(StarRequest(1.0f));
            EXPECT_EQ(pixels(*star.picture), first) << "style " << style << " aspect " << aspect;
            star.RenderImageIfModified(StarRequest(2.0f));
            const int twice = covered(*star.picture);
            EXPECT_GT(twice, once * 3) << style;
            EXPECT_LT(twice, once * 5) << style;
            star.RenderImageIfModified(StarRequest(1.0f));
            EXPECT_EQ(star.picture->rect, rect);
            EXPECT_EQ(pixels(*star.picture), first) << "style " << style << " aspect " << aspect;
        }
}

TEST_F(StarRender, Goldens) {
    // A gradient face with an edge and a soft shadow.
    {
        CStar star;
        CFaceAdron& face = star.Add<CFaceAdron>();
        face.fill.kind = 1;
        face.fill.SetGradient(RedToBlue(1));
        star.Add<CEdgeAdron>(0xFF202020);
        CShadowAdron& shadow = star.Add<CShadowAdron>(0x80000000);
        shadow.distance = 5;
        EXPECT_TRUE(MatchesGolden("star_radial_face_edge_shadow", star.Render(), {.channel = 3}));
    }
    // A lit "3D Style" face on a frame.
    {
        CStar star;
        star.Add<CFaceAdron>(0xFF3070C0).part = Relief3D();
        star.Add<CFrameAdron>(0xFF9F6F00).clip = 0;
        EXPECT_TRUE(MatchesGolden("star_relief3d_face_frame", star.Render(), {.channel = 3}));
    }
    // Concave-convex face, pipe and a cast shadow.
    {
        CStar star;
        star.Add<CFaceAdron>(0xFFE0C020).part = ConcaveConvex();
        star.Add<CPipeAdron>(0xFF20A040);
        CShadowAdron& cast = star.Add<CShadowAdron>(0xFF000000);
        cast.mode = 2;
        cast.blur = 2;
        EXPECT_TRUE(MatchesGolden("star_concave_pipe_cast_shadow", star.Render(), {.channel = 3}));
    }
}

} // namespace
