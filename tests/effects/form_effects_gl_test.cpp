// Each 2-D form effect drawn off screen at the middle of its range, against
// a stored picture checked by eye once. The meshes are tested numerically
// elsewhere; these pictures catch what reaches the frame.
#include "builtins/builtins.h"
#include "effect_pictures.h"
#include "effects/core/effect_registry.h"
#include "effects/feature_form.h"
#include "effects/morpher.h"
#include "effects/skew_effect.h"
#include "form_effect_pictures_fixture.h"
#include "foundation/gl/frame_request.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/gl/gl_texture.h"
#include "foundation/raster/argb_image.h"
#include "golden_image.h"
#include "test_support.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

namespace {

class FormEffectPictures : public CFormEffectPicturesTest {};

} // namespace

TEST_F(FormEffectPictures, EachEffectAtItsMidpoint) {
    struct Case {
        int id;
        const char* golden;
    };
    const Case cases[] = {
        {3008, "block_scale_50"}, {20, "fly_right_to_left_50"}, {204, "twirl_50"},
        {3007, "circle_form_50"}, {3010, "rotate_circle_50"},   {1200, "sphere_wave_50"},
        {1201, "scale_len_50"},   {3009, "librate_form_50"},    {36, "skew_20_10"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CFormEffect> effect = CreateFormEffect(c.id);
        ASSERT_EQ(effect->GetId(), c.id);
        if (auto* skew = dynamic_cast<CSkewEffect*>(effect.get()))
            skew->Key().skew = CFPoint(20, 10);
        else
            SetKeyMidpoint(*effect->GetParamKey());
        const CArgbImage frame = Draw(*effect);
        EXPECT_TRUE(MatchesGolden(c.golden, frame,
                                  {.channel = 2, .neighbourhood = 1, .differingShare = 0.002}))
            << c.golden;
    }
}

namespace {

CFeatureLine Line(std::initializer_list<CFPoint> points, int closed = 0) {
    CFeatureLine line;
    line.points = points;
    line.closed = closed;
    return line;
}

} // namespace

TEST_F(FormEffectPictures, FeatureFormBendsAndMasks) {
    CFeatureFormEffect form;
    form.SetRect(kFormPictureRect);
    // Feature Form's lines lie in the picture rectangle's own coordinates.
    // Constraint lines must not cross: the mask triangle stands above the
    // bent line.
    form.FeatureLines().lines.push_back(Line({{42, 74}, {86, 74}}));
    form.FormLines().lines.push_back(Line({{42, 66}, {86, 84}}));
    CFeatureLine mask = Line({{36, 43}, {92, 43}, {64, 66}}, 1);
    mask.mask = 1;
    form.FeatureLines().lines.push_back(mask);
    form.FormLines().lines.push_back(mask);
    form.SetMaskEdgeSize(4);
    const CArgbImage frame = Draw(form);
    EXPECT_TRUE(MatchesGolden("feature_form_bent_masked", frame,
                              {.channel = 2, .neighbourhood = 1, .differingShare = 0.002}));
}

TEST_F(FormEffectPictures, MorpherHalfway) {
    CMorpherEffect morpher;
    morpher.SetRect(kFormPictureRect);
    morpher.FigureLines().lines.push_back(Line({{10, 10}, {54, 10}}));
    morpher.DestinationLines().lines.push_back(Line({{10, 38}, {54, 30}}));
    morpher.Key().progress = 50;
    const CArgbImage frame = Draw(morpher);
    EXPECT_TRUE(MatchesGolden("morpher_50", frame,
                              {.channel = 2, .neighbourhood = 1, .differingShare = 0.002}));
}
