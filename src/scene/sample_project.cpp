#include "scene/sample_project.h"

#include "figures/animation/motion_path_track.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/kinds/elipse_object.h"
#include "figures/kinds/star_object.h"
#include "figures/kinds/text_object.h"
#include "figures/text/text_attrib.h"
#include "foundation/fill/fill_style.h"
#include "scene/scene_manager.h"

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

// A wide ellipse low on the canvas that fades out over the whole project.
std::unique_ptr<CElipseObject> FadingEllipse() {
    auto ellipse = std::make_unique<CElipseObject>();
    const RECT rect{0, 0, 400, 180};
    ellipse->RebuildPath(&rect);
    ellipse->decorations->decorations.push_back(SampleGradientFace(0xff2060ff, 0xff80f0ff, 90.0f));
    ellipse->SetSpan(0, kSampleFrames);
    ellipse->SetPosition(CFPoint(120, 270));
    ellipse->GetOpacity() = 1.0f;
    ellipse->ApplyKeys(0, KeyMode::Record);
    ellipse->GetOpacity() = 0.05f;
    ellipse->ApplyKeys(kLastFrame, KeyMode::Record);
    ellipse->ApplyKeys(0, KeyMode::Evaluate);
    return ellipse;
}

// A gold five-pointed star with a soft shadow, turning once round.
std::unique_ptr<CStarObject> TurningStar() {
    auto star = std::make_unique<CStarObject>();
    star->radius = 90;
    star->SetStarParams(0.45f, 5, 0.0f, 0.0f, 1);
    star->decorations->decorations.push_back(SampleGradientFace(0xffffe040, 0xffff8000, 45.0f));
    auto shadow = std::make_unique<CShadowAdron>();
    shadow->distance = 8.0f;
    shadow->blur = 6;
    star->decorations->decorations.push_back(std::move(shadow));
    star->SetSpan(0, kSampleFrames);
    star->GetTransform().position = CFPoint(530, 170);
    star->GetTransform().angle = 0;
    star->ApplyKeys(0, KeyMode::Record);
    star->GetTransform().angle = 360;
    star->ApplyKeys(kLastFrame, KeyMode::Record);
    star->ApplyKeys(0, KeyMode::Evaluate);
    return star;
}

// Frames the title takes to reach its place along its path.
constexpr int kTitleArrives = 60;

// The title: bold text with a sunset gradient, a dark edge and a shadow,
// rising along a curved path from the lower left to the top of the canvas,
// where it stays.
std::unique_ptr<CTextObject> MovingTitle() {
    auto title = SampleTitle("Quorvane", 80, 0xffffd040, 0xffe02060, 3.0f, 0xff301040, 6.0f);
    title->SetSpan(0, kSampleFrames);

    // The path: a cubic from the lower left, bowing out to the left, up to
    // the top middle.
    const CFPoint path[4] = {{230, 440}, {-60, 330}, {40, 60}, {220, 60}};
    title->GetTransform().position = path[0];
    title->ApplyKeys(0, KeyMode::Record);
    title->GetTransform().position = path[3];
    title->ApplyKeys(kTitleArrives, KeyMode::Record);
    CMotionPathTrack* position = title->GetKeyTracks().GetPositionTrack();
    if (position && position->GetKeyCount() == 2) {
        position->GetTypedKey(0)->controlPoints[1].point = path[1];
        position->GetTypedKey(1)->controlPoints[0].point = path[2];
    }
    title->ApplyKeys(0, KeyMode::Evaluate);
    return title;
}

} // namespace

std::unique_ptr<CFaceAdron> SampleGradientFace(uint32_t from, uint32_t to, float angle) {
    auto face = std::make_unique<CFaceAdron>();
    face->fill.kind = 1;
    face->fill.SetGradient(TwoColourGradient(from, to, angle));
    return face;
}

std::unique_ptr<CTextObject> SampleTitle(const std::string& text, int size, uint32_t from,
                                         uint32_t to, float edgeWidth, uint32_t edgeColour,
                                         float shadowDistance) {
    auto title = std::make_unique<CTextObject>();
    CTextAttrib attrib;
    attrib.text = text;
    // Installed with the program's fonts, so the samples look the same on
    // every machine.
    attrib.fontStyle.faceName = "Liberation Sans";
    attrib.fontStyle.width = size;
    attrib.fontStyle.height = size;
    attrib.fontStyle.bold = 1;
    title->SetTextAttrib(attrib);
    title->decorations->decorations.push_back(SampleGradientFace(from, to, 90.0f));
    auto edge = std::make_unique<CEdgeAdron>();
    edge->width = edgeWidth;
    edge->fill.SetSolidColour(edgeColour);
    title->decorations->decorations.push_back(std::move(edge));
    auto shadow = std::make_unique<CShadowAdron>();
    shadow->distance = shadowDistance;
    shadow->blur = 4;
    title->decorations->decorations.push_back(std::move(shadow));
    return title;
}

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
    scene.AddObject(MovingTitle());
    scene.SetCurrentFrame(0, true);
    scene.SetModified(0);
}
