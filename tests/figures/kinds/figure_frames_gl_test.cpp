// Figures drawn frame by frame off screen through the three passes of the
// frame renderer, judged by what the read-back frames show.
#include "figure_test_support.h"
#include "figures/animation/motion_path_track.h"
#include "figures/animation/timeline_item.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/kinds/curver_object.h"
#include "figures/kinds/painter_object.h"
#include "figures/kinds/star_object.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/gl/frame_request.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/raster/argb_image.h"
#include "test_support.h"
#include "texture_texels.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr double kPi = 3.14159265358979323846;

class FigureFrames : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFigureTestEffects();
        if (!renderer.Create(nullptr, kWidth, kHeight, 0))
            GTEST_SKIP() << "no off-screen OpenGL context";
        SetGLRenderer(&renderer);
        scene.outputSize = POINT{kWidth, kHeight};
        scene.frameCount = 11;
    }
    void TearDown() override { SetGLRenderer(nullptr); }

    // One output frame as the frame renderer makes it: the tracks at the
    // frame, then the picture, texture and form-effect passes.
    CArgbImage RenderFrame(CGraph& figure, int frame) {
        CFrameRequest request = CFrameRequest::Output(kWidth, kHeight);
        request.frame = frame;
        request.outputPage = scene.outputSize;
        request.smoothing = scene.smoothing != 0;
        renderer.SetupFrame(request);
        ApplyDrawState();
        figure.ApplyKeys(frame, KeyMode::Evaluate);
        figure.RenderImageIfModified(request);
        figure.UpdateTexture(request);
        figure.UpdateFormEffect(request);
        CArgbImage out(RECT{0, 0, kWidth, kHeight});
        ReadFramePixels(out);
        return out;
    }

    CTestScene scene;
    CGLRenderer renderer;
};

// Alpha-weighted centre, principal-axis angle (degrees, image coordinates)
// and total alpha of a frame.
struct CFrameShape {
    CFPoint centre;
    double axisDegrees;
    double totalAlpha;
    int maxAlpha;
};

CFrameShape MeasureFrame(const CArgbImage& frame) {
    // ReadGLBackBuffer gives R, G, B, A bytes: alpha is the top byte.
    double w = 0, sx = 0, sy = 0;
    int maxAlpha = 0;
    for (int y = 0; y < frame.Height(); ++y) {
        for (int x = 0; x < frame.Width(); ++x) {
            const int a = int(frame.Row(y)[x] >> 24);
            maxAlpha = std::max(maxAlpha, a);
            w += a;
            sx += a * (x + 0.5);
            sy += a * (y + 0.5);
        }
    }
    CFrameShape shape{};
    shape.totalAlpha = w;
    shape.maxAlpha = maxAlpha;
    if (w <= 0)
        return shape;
    const double cx = sx / w, cy = sy / w;
    double mxx = 0, myy = 0, mxy = 0;
    for (int y = 0; y < frame.Height(); ++y) {
        for (int x = 0; x < frame.Width(); ++x) {
            const int a = int(frame.Row(y)[x] >> 24);
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            mxx += a * dx * dx;
            myy += a * dy * dy;
            mxy += a * dx * dy;
        }
    }
    shape.centre = CFPoint(float(cx), float(cy));
    shape.axisDegrees = 0.5 * std::atan2(2 * mxy, mxx - myy) * 180.0 / kPi;
    return shape;
}

// The difference of two axis directions, in -90..90.
double AxisDifference(double a, double b) {
    double d = std::fmod(a - b, 180.0);
    if (d > 90)
        d -= 180;
    if (d < -90)
        d += 180;
    return d;
}

CFPoint BezierPoint(const CFPoint p[4], double t) {
    const double u = 1 - t;
    const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
    return CFPoint(float(b0 * p[0].x + b1 * p[1].x + b2 * p[2].x + b3 * p[3].x),
                   float(b0 * p[0].y + b1 * p[1].y + b2 * p[2].y + b3 * p[3].y));
}

// The points at fractions 0, 1/steps, ... 1 of the curve's length.
std::vector<CFPoint> EqualArcPoints(const CFPoint p[4], int steps) {
    constexpr int kSamples = 20000;
    std::vector<double> length(kSamples + 1, 0.0);
    CFPoint previous = p[0];
    for (int i = 1; i <= kSamples; ++i) {
        const CFPoint q = BezierPoint(p, double(i) / kSamples);
        length[size_t(i)] = length[size_t(i - 1)] + FPointDistance(previous, q);
        previous = q;
    }
    std::vector<CFPoint> points;
    size_t at = 0;
    for (int k = 0; k <= steps; ++k) {
        const double wanted = length.back() * k / steps;
        while (at < kSamples && length[at] < wanted)
            ++at;
        points.push_back(BezierPoint(p, double(at) / kSamples));
    }
    return points;
}

// A six-point star, squashed to 40 % of its height so that its drawing
// shows which way it is turned, filled white by a Face decoration.
std::unique_ptr<CStarObject> SquashedStar() {
    auto star = std::make_unique<CStarObject>();
    star->radius = 30;
    star->SetStarParams(0.5f, 6, 0.0f, 0.0f, 1);
    auto face = std::make_unique<CFaceAdron>();
    face->fill.SetSolidColour(0xFFFFFFFFu);
    star->decorations->decorations.push_back(std::move(face));
    star->GetTransform().scale = CFPoint(1.0f, 0.4f);
    star->SetSpan(0, 11);
    return star;
}

TEST_F(FigureFrames, StarMovesAlongItsPathTurnsAndFades) {
    auto star = SquashedStar();
    const CFPoint arch[4] = {{60, 170}, {120, 20}, {220, 20}, {270, 170}};
    star->GetTransform().position = arch[0];
    star->GetTransform().angle = 0;
    star->GetOpacity() = 1.0f;
    star->ApplyKeys(0, KeyMode::Record);
    star->GetTransform().position = arch[3];
    star->GetTransform().angle = 90;
    star->GetOpacity() = 0.2f;
    star->ApplyKeys(10, KeyMode::Record);
    CMotionPathTrack* position = star->GetKeyTracks().GetPositionTrack();
    ASSERT_EQ(position->GetKeyCount(), 2);
    position->GetTypedKey(0)->controlPoints[1].point = arch[1];
    position->GetTypedKey(1)->controlPoints[0].point = arch[2];

    const std::vector<CFPoint> expected = EqualArcPoints(arch, 10);
    std::vector<CFrameShape> shapes;
    for (int frame = 0; frame <= 10; ++frame) {
        const CArgbImage image = RenderFrame(*star, frame);
        shapes.push_back(MeasureFrame(image));
        const CFrameShape& s = shapes.back();
        ASSERT_GT(s.totalAlpha, 0.0) << "frame " << frame << " shows nothing";
        EXPECT_LT(FPointDistance(s.centre, expected[size_t(frame)]), 1.0f)
            << "frame " << frame << ": centre (" << s.centre.x << ", " << s.centre.y
            << "), path point (" << expected[size_t(frame)].x << ", " << expected[size_t(frame)].y
            << ")";
        // The drawing turns with the figure's angle.
        EXPECT_NEAR(AxisDifference(s.axisDegrees, star->GetTransform().angle), 0.0, 1.5)
            << "frame " << frame;
    }
    EXPECT_NEAR(AxisDifference(shapes[0].axisDegrees, 0), 0.0, 1.5);
    EXPECT_NEAR(AxisDifference(shapes[5].axisDegrees, 45), 0.0, 1.5);
    EXPECT_NEAR(AxisDifference(shapes[10].axisDegrees, 90), 0.0, 1.5);
    for (size_t i = 1; i < shapes.size(); ++i)
        EXPECT_LT(shapes[i].totalAlpha, shapes[i - 1].totalAlpha) << "frame " << i;
    EXPECT_EQ(shapes[0].maxAlpha, 255);
    EXPECT_LT(shapes[10].maxAlpha, 255 / 4);
    // The picture was made once: only the transform and opacity changed.
    EXPECT_EQ(star->IsModified(), 0);
}

TEST_F(FigureFrames, PreparingRendersThePictureAndUploadsIt) {
    auto star = SquashedStar();
    star->PreparePicture(scene.RequestAt(0));
    ASSERT_NE(star->picture, nullptr);
    EXPECT_EQ(star->IsPrepared(), 0);
    EXPECT_EQ(star->texture.GetTextureName(), -1);
    star->FinishPrepare(scene.Request());
    EXPECT_EQ(star->IsPrepared(), 1);
    EXPECT_EQ(star->IsModified(), 0);
    EXPECT_GT(star->texture.GetTextureName(), 0);
    star->Unprepare();
    EXPECT_EQ(star->IsPrepared(), 0);
}

TEST_F(FigureFrames, ImageEffectOutputGrowsThePictureEvenly) {
    auto star = SquashedStar();
    star->SetImageEffect(std::make_unique<CRampImageEffect>(), nullptr);
    star->RenderImageIfModified(scene.Request());
    ASSERT_NE(star->picture, nullptr);
    const RECT picture = star->picture->rect;
    ASSERT_EQ(star->UpdateTexture(scene.Request()), 1);
    const auto* effect = static_cast<CRampImageEffect*>(star->GetImageEffect());
    EXPECT_EQ(effect->passes, 1);
    EXPECT_EQ(effect->processed.cx, RectWidth(picture) + 5);
    EXPECT_EQ(effect->processed.cy, RectHeight(picture));
    const RECT uploaded = star->texture.GetImageRect();
    EXPECT_EQ(uploaded.left, picture.left - 2);
    EXPECT_EQ(uploaded.right, picture.right + 3);
    EXPECT_EQ(uploaded.top, picture.top);
    EXPECT_EQ(uploaded.bottom, picture.bottom);
    // The picture itself is kept; a real image effect runs on every pass.
    EXPECT_EQ(star->picture->rect, picture);
    star->UpdateTexture(scene.Request());
    EXPECT_EQ(effect->passes, 2);
}

TEST_F(FigureFrames, OutlineIsDrawnThroughTheCanvasMatrix) {
    CBezierPath path;
    for (const CFPoint& p : {CFPoint(-10, -5), CFPoint(10, -5), CFPoint(10, 5), CFPoint(-10, 5)})
        path.AddNode(p.x, p.y);
    path.SetClosed(1);
    CCurverObject figure(path, 1);
    figure.GetTransform().position = CFPoint(100, 60);
    figure.GetTransform().angle = 90;
    renderer.SetupFrame(CFrameRequest::Output(kWidth, kHeight));
    std::vector<GLfloat> buffer(4096);
    glFeedbackBuffer(GLsizei(buffer.size()), GL_2D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    figure.DrawOutline(CViewTransform{});
    const GLint count = glRenderMode(GL_RENDER);
    // Line tokens carry two window points (y up).
    std::vector<CFPoint> ends;
    for (GLint i = 0; i + 4 < count; i += 5) {
        const GLint token = GLint(buffer[size_t(i)]);
        ASSERT_TRUE(token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) << token;
        ends.emplace_back(buffer[size_t(i + 1)], kHeight - buffer[size_t(i + 2)]);
        ends.emplace_back(buffer[size_t(i + 3)], kHeight - buffer[size_t(i + 4)]);
    }
    ASSERT_FALSE(ends.empty());
    // Turned a quarter about the position: (x, y) goes to (-y, x).
    const CFPoint corners[4] = {{105, 50}, {105, 70}, {95, 70}, {95, 50}};
    for (const CFPoint& c : corners) {
        float nearest = 1e9f;
        for (const CFPoint& e : ends)
            nearest = std::min(nearest, FPointDistance(e, c));
        EXPECT_LT(nearest, 0.01f) << c.x << ", " << c.y;
    }
    // The closed outline comes back to its first corner.
    EXPECT_LT(FPointDistance(ends.back(), corners[0]), 0.01f);
}

// Its output is its input turned left for right: each output pixel comes
// from elsewhere in the picture, as with a blur or a ripple.
class CMirrorImageEffect : public CRampImageEffect {
public:
    void Process(const uint32_t* from, CPixelSize size, uint32_t* to, CPixelSize) override {
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x)
                to[int64_t(y) * size.cx + x] = from[int64_t(y) * size.cx + size.cx - 1 - x];
    }
    CPixelSize GetOutputSize() const override { return source; }
};

// A Painter whose every pixel tells its place, with the effect when asked,
// uploaded once for the request (at its picture scale).
std::unique_ptr<CPainterObject> UploadedPainter(const std::vector<uint32_t>& pixels, int w, int h,
                                                bool mirrored, const CFrameRequest& frame) {
    auto painter = std::make_unique<CPainterObject>();
    EXPECT_TRUE(painter->SetPixels(pixels.data(), w, h));
    if (mirrored)
        painter->SetImageEffect(std::make_unique<CMirrorImageEffect>(), nullptr);
    painter->RenderImageIfModified(frame);
    EXPECT_EQ(painter->UpdateTexture(frame), 1);
    return painter;
}

TEST_F(FigureFrames, APaintedRectangleReachesTheTextureAsAFullUploadWould) {
    constexpr int kW = 48, kH = 32;
    std::vector<uint32_t> pixels(size_t(kW) * kH);
    for (int i = 0; i < kW * kH; ++i)
        pixels[size_t(i)] = 0xFF000000u | uint32_t(i) * 0x010307u;
    const struct {
        bool mirrored;
        float scale;
        RECT dab;
    } cases[] = {
        {false, 1.0f, {30, 20, 40, 28}}, // the block as it is
        {true, 1.0f, {2, 3, 10, 9}},     // an effect moves the pixels
        {false, 0.5f, {30, 20, 40, 28}}, // a smaller output shrinks them
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mirrored " << c.mirrored << ", scale " << c.scale);
        auto edited = UploadedPainter(pixels, kW, kH, c.mirrored, scene.Request(c.scale));
        // A paint edit's report: the block's pixels change, then the
        // rectangle (block pixels) is marked for upload.
        std::vector<uint32_t> painted = pixels;
        for (int y = c.dab.top; y < c.dab.bottom; ++y)
            for (int x = c.dab.left; x < c.dab.right; ++x) {
                edited->GetBlock()->Row(y)[x] = 0xFFFF0000u;
                painted[size_t(y) * kW + size_t(x)] = 0xFFFF0000u;
            }
        edited->SetTextureRect(c.dab);
        edited->SetTextureModified(1);
        ASSERT_EQ(edited->UpdateTexture(scene.Request(c.scale)), 1);
        const std::vector<uint32_t> shown = TextureTexels(edited->texture);
        auto whole = UploadedPainter(painted, kW, kH, c.mirrored, scene.Request(c.scale));
        EXPECT_EQ(shown, TextureTexels(whole->texture));
    }
}

} // namespace
