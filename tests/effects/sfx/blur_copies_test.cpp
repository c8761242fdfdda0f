// Rotate Blur and Zoom Blur: their copies (count, cap, weights, places),
// keys, registration and the interactive edit.
#include "builtins/builtins.h"
#include "effects/core/canvas_window.h"
#include "effects/core/effect_registry.h"
#include "effects/sfx/rotate_zoom_blur.h"
#include "figures/kinds/image_object.h"
#include "figures/kinds/movie_object.h"
#include "figures/kinds/star_object.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <string>

namespace {

class BlurCopies : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltins(); }
};

TEST_F(BlurCopies, RegisterAsSpecialEffectsWithPresetsAndInOutTimes) {
    const struct {
        int id;
        const char* name;
        float atEnds;
    } effects[] = {{5000, "Rotate Blur", 180.0f}, {5001, "Zoom Blur", 100.0f}};
    for (const auto& e : effects) {
        SCOPED_TRACE(e.name);
        const CEffectRegInfo* info = GetFormEffectRegistry().Find(e.id);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->name, e.name);
        EXPECT_EQ(info->family, EEffectFamily::Special);
        const std::unique_ptr<CFormEffect> effect = CreateFormEffect(e.id);
        EXPECT_EQ(effect->GetId(), e.id);
        EXPECT_EQ(effect->IsStayOnly(), 0);
        auto& key = static_cast<CBlurDegreeParam&>(*effect->GetParamKey());
        EXPECT_EQ(key.degree, 4.0f);
        key.SetPreset(kPresetEnter);
        EXPECT_EQ(key.degree, e.atEnds);
        key.SetPreset(kPresetLeave);
        EXPECT_EQ(key.degree, e.atEnds);
        key.SetPreset(kPresetFull);
        EXPECT_EQ(key.degree, 0.0f);
        // The effect stores its key's value alone.
        key.degree = 33.0f;
        const std::vector<uint8_t> bytes = StoreToBytes(*effect);
        ASSERT_EQ(bytes.size(), 4u);
        float stored = 0;
        std::memcpy(&stored, bytes.data(), 4);
        EXPECT_EQ(stored, 33.0f);
    }
}

TEST_F(BlurCopies, KeysCompareTheirClassAndValue) {
    CRotateBlurParam a, b;
    CZoomBlurParam other;
    a.degree = 10.0f;
    b.degree = 30.0f;
    EXPECT_FALSE(a.IsEqual(b));
    b.CopyFrom(a);
    EXPECT_TRUE(a.IsEqual(b));
    other.degree = 10.0f;
    EXPECT_FALSE(a.IsEqual(other)) << "keys of the two blurs never match";
    CRotateBlurParam mid;
    b.degree = 30.0f;
    mid.Interpolate(a, b, 0.25f);
    EXPECT_EQ(mid.degree, 15.0f);
}

TEST_F(BlurCopies, RotateBlurCopiesGrowWithTheDiagonalAndTheTurn) {
    CRotateBlurEffect blur;
    blur.Degree() = 180.0f;
    // 500 x 0.25 x 180 x 0.008726646 = 196.35.
    EXPECT_EQ(blur.CopyCount(RECT{0, 0, 400, 300}), 196);
    const std::vector<CBlurCopy> copies = blur.Copies(RECT{0, 0, 400, 300}, 255);
    ASSERT_EQ(copies.size(), 196u);
    EXPECT_FLOAT_EQ(copies.back().angle, 180.0f);
    EXPECT_FLOAT_EQ(copies.front().angle, 180.0f / 196.0f);
    // Without compensation every copy has an equal share of the opacity.
    for (const CBlurCopy& copy : copies)
        EXPECT_FLOAT_EQ(copy.alpha, 1.0f / 196.0f);

    // Degree 0: one copy, unturned, with the figure's opacity.
    blur.Degree() = 0.0f;
    blur.compensateColor = 1;
    const std::vector<CBlurCopy> one = blur.Copies(RECT{0, 0, 400, 300}, 128);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].angle, 0.0f);
    EXPECT_FLOAT_EQ(one[0].alpha, 128.0f / 255.0f);
}

// Compensate Color is not stored: it starts on when the effect is
// installed on a picture without an outline of its own, and off when it is
// made or loaded apart from a figure.
TEST_F(BlurCopies, CompensateColorStartsAsTheFigureInstallingItSuits) {
    CImageObject image;
    CMovieObject movie;
    CStarObject star;
    const struct {
        CGraph* figure;
        int32_t compensates;
    } figures[] = {{&image, 1}, {&movie, 1}, {&star, 0}};
    for (const int id : {kRotateBlurEffectId, kZoomBlurEffectId}) {
        for (const auto& f : figures) {
            SCOPED_TRACE(f.figure->GetTypeName() + " " + std::to_string(id));
            std::unique_ptr<CFormEffect> made = CreateFormEffect(id);
            EXPECT_EQ(static_cast<CBlurCopiesEffect&>(*made).compensateColor, 0);
            f.figure->SetFormEffect(std::move(made), nullptr);
            const auto* installed = static_cast<CBlurCopiesEffect*>(f.figure->GetFormEffect());
            EXPECT_EQ(installed->compensateColor, f.compensates);
        }
    }
}

TEST_F(BlurCopies, TheCopyCountIsCapped) {
    CRotateBlurEffect rotate;
    rotate.Degree() = 360.0f;
    // A 4000 x 3000 picture would take 3,927 copies.
    EXPECT_EQ(rotate.CopyCount(RECT{0, 0, 4000, 3000}), CBlurCopiesEffect::kMaxCopies);
    EXPECT_EQ(rotate.Copies(RECT{0, 0, 4000, 3000}, 255).size(), 255u);
    EXPECT_FLOAT_EQ(rotate.Copies(RECT{0, 0, 4000, 3000}, 255).back().angle, 360.0f);
    rotate.Degree() = std::nanf("");
    EXPECT_EQ(rotate.CopyCount(RECT{0, 0, 40, 30}), 1);
    CZoomBlurEffect zoom;
    zoom.Degree() = 1e9f;
    EXPECT_EQ(zoom.Copies(RECT{0, 0, 10, 10}, 255).size(), 255u);
}

TEST_F(BlurCopies, ZoomBlurShrinksItsCopiesDownToTheFigure) {
    CZoomBlurEffect zoom;
    zoom.Degree() = 10.0f;
    zoom.compensateColor = 1;
    const std::vector<CBlurCopy> copies = zoom.Copies(RECT{0, 0, 100, 50}, 255);
    ASSERT_EQ(copies.size(), 10u);
    EXPECT_FLOAT_EQ(copies[0].scaleX, 109.0f / 100.0f);
    EXPECT_FLOAT_EQ(copies[0].scaleY, 59.0f / 50.0f);
    EXPECT_FLOAT_EQ(copies[9].scaleX, 1.0f);
    EXPECT_FLOAT_EQ(copies[9].scaleY, 1.0f);
    // Compensated, copy k weighs 1 / (k + 1): drawn over each other, each
    // ends up with an equal share.
    float share[10] = {};
    for (size_t k = 0; k < copies.size(); ++k) {
        EXPECT_FLOAT_EQ(copies[k].alpha, 1.0f / float(k + 1));
        for (size_t j = 0; j < k; ++j)
            share[j] *= 1.0f - copies[k].alpha;
        share[k] = copies[k].alpha;
    }
    for (float s : share)
        EXPECT_NEAR(s, 0.1f, 1e-5f);
    // An empty side is left at its size.
    const std::vector<CBlurCopy> flat = zoom.Copies(RECT{5, 5, 5, 20}, 255);
    EXPECT_EQ(flat[0].scaleX, 1.0f);
    EXPECT_FLOAT_EQ(flat[0].scaleY, 24.0f / 15.0f);
}

// A picture rasterised at 2 or 3 pixels per canvas unit for a larger output
// frame gets the copies of its canvas-size picture: as many, turned and
// grown alike.
TEST_F(BlurCopies, PicturesRasterisedLargerGetTheCopiesOfTheCanvasSizePicture) {
    const RECT page{0, 0, 100, 50};
    for (float scale : {2.0f, 3.0f}) {
        SCOPED_TRACE(scale);
        const RECT larger{0, 0, int(100 * scale), int(50 * scale)};
        CRotateBlurEffect rotate;
        rotate.Degree() = 90.0f;
        CZoomBlurEffect zoom;
        zoom.Degree() = 10.0f;
        for (CBlurCopiesEffect* blur :
             {static_cast<CBlurCopiesEffect*>(&rotate), static_cast<CBlurCopiesEffect*>(&zoom)}) {
            blur->SetPictureScale(1.0f);
            const std::vector<CBlurCopy> want = blur->Copies(page, 255);
            blur->SetPictureScale(scale);
            const std::vector<CBlurCopy> got = blur->Copies(larger, 255);
            ASSERT_EQ(got.size(), want.size());
            for (size_t k = 0; k < got.size(); ++k) {
                EXPECT_FLOAT_EQ(got[k].angle, want[k].angle);
                EXPECT_FLOAT_EQ(got[k].scaleX, want[k].scaleX);
                EXPECT_FLOAT_EQ(got[k].scaleY, want[k].scaleY);
                EXPECT_FLOAT_EQ(got[k].alpha, want[k].alpha);
            }
        }
    }
}

// A scripted canvas: the events of one drag.
class CScriptedWindow : public ICanvasWindow {
public:
    std::deque<ETrackEvent> events;
    void BeginTracking(int) override {}
    CTrackEvent NextTrackEvent() override {
        const ETrackEvent kind = events.empty() ? ETrackEvent::LeftButtonUp : events.front();
        if (!events.empty())
            events.pop_front();
        return CTrackEvent{kind, POINT{0, 0}};
    }
    void EndTracking() override {}
    const CViewTransform& GetView() const override { return view; }
    CViewTransform view;
};

TEST_F(BlurCopies, DraggingAddsOnePerMoveAndWrapsPastTheLimit) {
    using E = ICanvasWindow::ETrackEvent;
    CZoomBlurEffect zoom;
    zoom.Degree() = 255.0f;
    CScriptedWindow window;
    window.events = {E::MouseMove, E::Timer,        E::MouseMove,
                     E::MouseMove, E::LeftButtonUp, E::MouseMove};
    EXPECT_EQ(zoom.TrackMouse(0, window, POINT{0, 0}), 1);
    // 256, then past 256 back to 0, then 1; the move after the release is
    // not taken.
    EXPECT_EQ(zoom.Degree(), 1.0f);
    EXPECT_EQ(zoom.IsModified(), 1);
    EXPECT_EQ(window.events.size(), 1u);
}

} // namespace
