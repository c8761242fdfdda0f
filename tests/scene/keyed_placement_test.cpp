// A figure keyed in position, scale, angle and opacity, rendered at every
// frame of its span: where its pixels land and how strongly they cover is
// judged against the transform the keys give at that frame, worked out here
// (straight lines between untouched keys; scale, then the turn about the
// pivot, then the move).
#include "builtins/builtins.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/kinds/curver_object.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/geometry/transform.h"
#include "foundation/raster/argb_image.h"
#include "scene/frame_renderer.h"
#include "scene/scene_manager.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 256, kHeight = 192;

// One pose of the figure, with the angle in degrees. The same type holds the recorded keys and the
// pose expected between them.
struct CKeyState {
    int frame;
    double x, y, sx, sy, angle, opacity;
};

// Linear between the keys around the frame, the nearest key's outside them.
CKeyState StateAt(const std::vector<CKeyState>& keys, int frame) {
    // The keys must not be empty and must rise strictly by frame, which also keeps the divisor
    // below from being zero.
    if (frame <= keys.front().frame)
        return keys.front();
    for (size_t i = 1; i < keys.size(); ++i) {
        if (frame <= keys[i].frame) {
            const CKeyState& a = keys[i - 1];
            const CKeyState& b = keys[i];
            // With keys at 2 and 6, frame 3 gives u = 0.25. The angle is mixed as a plain number
            // without wrapping, so going from -700 to 700 degrees makes almost four full turns.
            const double u = double(frame - a.frame) / double(b.frame - a.frame);
            const auto mix = [u](double p, double q) { return p + (q - p) * u; };
            return {frame,
                    mix(a.x, b.x),
                    mix(a.y, b.y),
                    mix(a.sx, b.sx),
                    mix(a.sy, b.sy),
                    mix(a.angle, b.angle),
                    mix(a.opacity, b.opacity)};
        }
    }
    return keys.back();
}

// The summed coverage in pixels, the centre weighted by it, and the strongest single pixel.
struct CCoverage {
    double area = 0, cx = 0, cy = 0, peak = 0;
};

// A white figure over a black fill: each pixel's red is its coverage.
CCoverage Measure(const CArgbImage& frame) {
    CCoverage c;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double a = double((frame.Row(y)[x] >> 16) & 0xFF) / 255.0;
            c.area += a;
            // Half a pixel is added because a pixel's coverage counts at its centre, not at its
            // corner.
            c.cx += a * (x + 0.5);
            c.cy += a * (y + 0.5);
            c.peak = std::max(c.peak, a);
        }
    // An empty picture has no centre; it stays at 0 instead of dividing by zero.
    if (c.area > 0) {
        c.cx /= c.area;
        c.cy /= c.area;
    }
    return c;
}

// A white 24 x 12 rectangle, its centre at (12, 6) of its own coordinates.
CCurverObject& AddRectangle(CSceneManager& scene) {
    auto owned = std::make_unique<CCurverObject>();
    CBezierPath path;
    const RECT r{0, 0, 24, 12};
    path.CreateShape(kShapeRectangle, &r, 0.0f);
    path.SetClosed(1);
    owned->outline = std::make_unique<CShape>();
    owned->SetOutlinePath(path);
    // Drop whatever decorations the figure came with, so that the white face is the only one it
    // has.
    owned->decorations->decorations.clear();
    auto face = std::make_unique<CFaceAdron>();
    face->fill.SetSolidColour(0xffffffffu);
    owned->decorations->decorations.push_back(std::move(face));
    // Taken before the move: the object stays where it is on the heap when the scene becomes its
    // owner.
    CCurverObject& figure = *owned;
    scene.AddObject(std::move(owned));
    return figure;
}

TEST(KeyedPlacement, TheDrawnFigureFollowsItsKeysAtEveryFrameOfItsSpan) {
    CTempHome home;
    RegisterBuiltins();
    CSceneManager scene(SceneSettingsFiles::Ignore);
    scene.SetCanvasSize(POINT{kWidth, kHeight});
    scene.GetProjectSettings()[ProjectWord::FillColor] = int32_t(0xff000000u);
    if (!scene.AttachWindow(nullptr, kWidth, kHeight))
        GTEST_SKIP() << "no off-screen OpenGL context";
    CFrameRenderer* renderer = scene.GetFrameRenderer();

    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        scene.ClearProject();
        // Set black again once the project is cleared. Measure reads red as coverage, so a lighter
        // background would count as part of the figure.
        scene.GetProjectSettings()[ProjectWord::FillColor] = int32_t(0xff000000u);
        scene.SetFrameRange(0, 40);
        CCurverObject& figure = AddRectangle(scene);
        std::mt19937 rng(seed);
        // A scale of at least 0.5 keeps the rectangle at 12 x 6 or larger, enough for some pixels
        // to be fully covered, so the peak can be compared with the opacity.
        std::uniform_real_distribution<double> px(70, 186), py(60, 132), scale(0.5, 2.5),
            turn(-800, 800), opacity(0.3, 1.0);
        // The span is 12 to 21 frames long and ends at frame 25 at the latest, inside the range
        // set above.
        const int start = int(rng() % 5), end = start + 12 + int(rng() % 10);
        figure.SetSpan(start, end);
        CTransform2D& t = figure.GetTransform();
        t.pivot = CFPoint(float(rng() % 20), float(rng() % 10));
        std::vector<CKeyState> keys;
        // Keys are 3 to 8 frames apart, so the span holds at least two. Frames after the last key
        // keep its pose.
        for (int frame = start; frame <= end; frame += 3 + int(rng() % 6)) {
            CKeyState k{frame, px(rng), py(rng), scale(rng), scale(rng), turn(rng), opacity(rng)};
            t.position = CFPoint(float(k.x), float(k.y));
            t.scale = CFPoint(float(k.sx), float(k.sy));
            t.angle = float(k.angle);
            figure.GetOpacity() = float(k.opacity);
            figure.ApplyKeys(frame, KeyMode::Record);
            keys.push_back(k);
        }
        // The loop takes in one frame on either side of the visible ones. The span leaves out its
        // end, so frame end must already be blank.
        for (int frame = start - 1; frame <= end; ++frame) {
            SCOPED_TRACE(testing::Message() << "frame " << frame);
            CArgbImage picture(RECT{0, 0, kWidth, kHeight});
            ASSERT_TRUE(renderer->RenderFrame(frame, picture));
            const CCoverage drawn = Measure(picture);
            if (frame < start || frame >= end) {
                EXPECT_EQ(drawn.area, 0.0);
                continue;
            }
            const CKeyState s = StateAt(keys, frame);
            // The centre, scaled, turned about the pivot, moved.
            const double a = s.angle * 3.14159265358979 / 180.0;
            // The pivot is not scaled. With scale (2, 1), pivot (10, 4) and a turn of 90 degrees,
            // the centre (12, 6) gives the offset (14, 2), which turns into (-2, 14) and lands at
            // (8, 18) plus the position.
            const double ox = 12 * s.sx - t.pivot.x, oy = 6 * s.sy - t.pivot.y;
            const double cx = ox * std::cos(a) - oy * std::sin(a) + t.pivot.x + s.x;
            const double cy = ox * std::sin(a) + oy * std::cos(a) + t.pivot.y + s.y;
            EXPECT_NEAR(drawn.cx, cx, 0.35);
            EXPECT_NEAR(drawn.cy, cy, 0.35);
            // The tolerance is 5% of the area before opacity: at scale 1 and opacity 0.3 the
            // expected 86.4 may be off by 14.4.
            EXPECT_NEAR(drawn.area, 24 * 12 * s.sx * s.sy * s.opacity,
                        0.05 * 24 * 12 * s.sx * s.sy);
            EXPECT_NEAR(drawn.peak, s.opacity, 0.03);
        }
    }
}

} // namespace
