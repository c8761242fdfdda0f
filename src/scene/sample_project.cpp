#include "sample_project.h"

#include "adron.h"
#include "adron_list.h"
#include "elipse_object.h"
#include "fill_style.h"
#include "scene_manager.h"
#include "star_object.h"

#include <memory>

namespace {

constexpr int kLastFrame = kSampleFrames - 1;

CGradientFill TwoColourGradient(uint32_t from, uint32_t to, float angle) {
    CGradientFill gradient;
    gradient.stopCount = 2;
    gradient.colours[0] = from;
    gradient.colours[1] = to;
    gradient.positions[0] = 0.0f;
    gradient.positions[1] = 1.0f;
    gradient.angle = angle;
    return gradient;
}

std::unique_ptr<CFaceAdron> GradientFace(uint32_t from, uint32_t to, float angle) {
    auto face = std::make_unique<CFaceAdron>();
    face->fill.kind = 1;
    face->fill.SetGradient(TwoColourGradient(from, to, angle));
    return face;
}

// A wide ellipse low on the canvas that fades out over the whole project.
std::unique_ptr<CElipseObject> FadingEllipse() {
    auto ellipse = std::make_unique<CElipseObject>();
    const RECT rect{0, 0, 400, 180};
    ellipse->RebuildPath(&rect);
    ellipse->decorations->decorations.push_back(GradientFace(0xff2060ff, 0xff80f0ff, 90.0f));
    ellipse->SetSpan(0, kSampleFrames);
    ellipse->SetPosition(CFPoint(120, 270));
    ellipse->GetOpacity() = 1.0f;
    ellipse->ApplyKeys(0, 1);
    ellipse->GetOpacity() = 0.05f;
    ellipse->ApplyKeys(kLastFrame, 1);
    ellipse->ApplyKeys(0, 0);
    return ellipse;
}

// A gold five-pointed star with a soft shadow, turning once round.
std::unique_ptr<CStarObject> TurningStar() {
    auto star = std::make_unique<CStarObject>();
    star->radius = 90;
    star->SetStarParams(0.45f, 5, 0.0f, 0.0f, 1);
    star->decorations->decorations.push_back(GradientFace(0xffffe040, 0xffff8000, 45.0f));
    auto shadow = std::make_unique<CShadowAdron>();
    shadow->distance = 8.0f;
    shadow->blur = 6;
    star->decorations->decorations.push_back(std::move(shadow));
    star->SetSpan(0, kSampleFrames);
    star->GetTransform().position = CFPoint(490, 150);
    star->GetTransform().angle = 0;
    star->ApplyKeys(0, 1);
    star->GetTransform().angle = 360;
    star->ApplyKeys(kLastFrame, 1);
    star->ApplyKeys(0, 0);
    return star;
}

} // namespace

void BuildSampleProject(CSceneManager& scene) {
    scene.ClearProject();
    scene.SetCanvasSize(POINT{kSampleWidth, kSampleHeight});
    CProjectSettings& settings = scene.GetProjectSettings();
    settings[ProjectWord::FillColor] = int32_t(0xff101830u);
    settings[ProjectWord::FrameRate] = kSampleFrameRate;
    settings[ProjectWord::Quality] = 2;
    settings[ProjectWord::AntiAlias] = 1;
    scene.SetFrameRange(0, kSampleFrames);
    scene.AddObject(FadingEllipse());
    scene.AddObject(TurningStar());
    scene.SetCurrentFrame(0, true);
    scene.SetModified(0);
}
