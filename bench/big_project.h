// Big projects made through the model for the benchmarks: a 640 x 480
// canvas filled with a mix of three kinds of figure, as a user's busy title
// holds them: turning stars with gradient faces and soft shadows, ellipses
// that fade out, and texts that move across the canvas, all over 100
// frames. A fixed seed places them, so every run draws the same project.
#pragma once

#include "effects/core/no_effect.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/kinds/elipse_object.h"
#include "figures/kinds/figure_factory.h"
#include "figures/kinds/star_object.h"
#include "figures/kinds/text_object.h"
#include "scene/sample_project.h"
#include "scene/scene_manager.h"

#include <memory>
#include <random>
#include <string>

namespace bigproject {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFrames = 100;
constexpr int kLast = kFrames - 1;

inline std::unique_ptr<CGraph> TurningStar(std::mt19937& random) {
    std::uniform_real_distribution<float> x(0, kWidth), y(0, kHeight), radius(8, 30);
    auto star = std::make_unique<CStarObject>();
    star->radius = radius(random);
    star->SetStarParams(0.45f, 5 + int(random() % 3), 0.0f, 0.0f, 1);
    star->decorations->decorations.push_back(
        SampleGradientFace(0xffffe040, 0xffff8000 + (random() & 0xff), 45.0f));
    auto shadow = std::make_unique<CShadowAdron>();
    shadow->distance = 4.0f;
    shadow->blur = 3;
    star->decorations->decorations.push_back(std::move(shadow));
    star->SetSpan(0, kFrames);
    star->GetTransform().position = CFPoint(x(random), y(random));
    star->GetTransform().angle = 0;
    star->ApplyKeys(0, KeyMode::Record);
    star->GetTransform().angle = 360;
    star->ApplyKeys(kLast, KeyMode::Record);
    star->ApplyKeys(0, KeyMode::Evaluate);
    return star;
}

inline std::unique_ptr<CGraph> FadingEllipse(std::mt19937& random) {
    std::uniform_real_distribution<float> x(0, kWidth), y(0, kHeight);
    std::uniform_int_distribution<int> side(10, 50);
    auto ellipse = std::make_unique<CElipseObject>();
    const RECT rect{0, 0, side(random), side(random)};
    ellipse->RebuildPath(&rect);
    ellipse->decorations->decorations.push_back(
        SampleGradientFace(0xff2060ff, 0xff80f0ff, float(random() % 180)));
    ellipse->SetSpan(0, kFrames);
    ellipse->SetPosition(CFPoint(x(random), y(random)));
    ellipse->GetOpacity() = 1.0f;
    ellipse->ApplyKeys(0, KeyMode::Record);
    ellipse->GetOpacity() = 0.05f;
    ellipse->ApplyKeys(kLast, KeyMode::Record);
    ellipse->ApplyKeys(0, KeyMode::Evaluate);
    return ellipse;
}

inline std::unique_ptr<CGraph> MovingText(std::mt19937& random, int n) {
    std::uniform_real_distribution<float> x(0, kWidth), y(0, kHeight);
    auto text = SampleTitle("Title " + std::to_string(n % 100), 14 + int(random() % 10), 0xffffd040,
                            0xffe02060, 1.0f, 0xff301040, 2.0f);
    text->SetSpan(0, kFrames);
    text->GetTransform().position = CFPoint(x(random), y(random));
    text->ApplyKeys(0, KeyMode::Record);
    text->GetTransform().position = CFPoint(x(random), y(random));
    text->ApplyKeys(kLast, KeyMode::Record);
    text->ApplyKeys(0, KeyMode::Evaluate);
    return text;
}

// Replaces the scene's project by one of count figures, a third of each
// kind.
inline void Build(CSceneManager& scene, int count) {
    RegisterNoEffectPlaceholders();
    RegisterBuiltinFigures();
    scene.ClearProject();
    scene.SetCanvasSize(POINT{kWidth, kHeight});
    CProjectSettings& settings = scene.GetProjectSettings();
    settings[ProjectWord::FillColor] = int32_t(0xff101830u);
    settings[ProjectWord::FrameRate] = 25;
    settings[ProjectWord::Quality] = 2;
    settings[ProjectWord::AntiAlias] = 1;
    scene.SetFrameRange(0, kFrames);
    std::mt19937 random(7);
    for (int i = 0; i < count; ++i) {
        switch (i % 3) {
        case 0:
            scene.AddObject(FadingEllipse(random));
            break;
        case 1:
            scene.AddObject(TurningStar(random));
            break;
        default:
            scene.AddObject(MovingText(random, i));
            break;
        }
    }
    scene.SetCurrentFrame(0, true);
    scene.SetModified(0);
}

} // namespace bigproject
