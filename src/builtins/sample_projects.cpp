/*
 * Builds small demonstration projects in code. The builders here start from a cleared scene, add
 * figures with their spans set, and finish at frame 0 with the modified mark cleared. Key-frame
 * presets are applied after a figure's span is known, because their frames are counted from its
 * start and end. The painting sample fills its pixel buffers with soft dabs before it hands them
 * to painter figures.
 */
#include "builtins/sample_projects.h"

#include "effects/core/effect_ids.h"
#include "effects/core/effect_keys.h"
#include "effects/core/effect_registry.h"
#include "effects/core/form_effect.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/kinds/elipse_object.h"
#include "figures/kinds/painter_object.h"
#include "figures/kinds/star_object.h"
#include "figures/kinds/text_object.h"
#include "figures/text/text_attrib.h"
#include "foundation/fill/fill_style.h"
#include "scene/key_frame_presets.h"
#include "scene/sample_project.h"
#include "scene/scene_manager.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kRate = 25;

// Key-frame presets: each name has an in effect (even id) and an out
// effect (the next id).
constexpr int kFadeIn = 2;
constexpr int kFadeOut = 3;
constexpr int kScaleRotateIn = 4;
constexpr int kLeftToRightIn = 6;
constexpr int kLeftToRightOut = 7;
constexpr int kCentreScaleIn = 22;
constexpr int kCentreScaleOut = 23;

// The scene is cleared first, so the settings and range that follow belong to the new project. The
// background is an ARGB value kept in a signed word; the cast keeps its bits even though an opaque
// colour turns negative.
void StartProject(CSceneManager& scene, uint32_t background, int frames) {
    scene.ClearProject();
    scene.SetCanvasSize(POINT{kWidth, kHeight});
    CProjectSettings& settings = scene.GetProjectSettings();
    settings[ProjectWord::FillColor] = int32_t(background);
    settings[ProjectWord::FrameRate] = kRate;
    settings[ProjectWord::Quality] = 2;
    settings[ProjectWord::AntiAlias] = 1;
    scene.SetFrameRange(0, frames);
}

// The mark is cleared last, so that none of the building steps leaves the project counted as
// changed.
void FinishProject(CSceneManager& scene) {
    scene.SetCurrentFrame(0, true);
    scene.SetModified(0);
}

std::unique_ptr<CFaceAdron> Face(uint32_t from, uint32_t to, float angle) {
    // Two equal colours need no gradient and give a plain face, for which the angle is not used.
    if (from != to)
        return SampleGradientFace(from, to, angle);
    auto face = std::make_unique<CFaceAdron>();
    face->fill.SetSolidColour(from);
    return face;
}

// The key-frame effects in and out over a figure's life [start, end).
void ComeAndGo(CGraph& figure, const CPresetStage& stage, int in, int inFrames, int out,
               int outFrames) {
    // The end is exclusive, so the last living frame is one less. A span from 15 to 70 with 15
    // frames each way gets its in keys over frames 15 to 30 and its out keys over 54 to 69.
    const int start = figure.GetStartFrame();
    const int end = figure.GetEndFrame() - 1;
    const CKeyFramePresetMap& presets = GetKeyFramePresetMap();
    presets.Apply(in, figure, start, start + inFrames, stage);
    presets.Apply(out, figure, end - outFrames, end, stage);
    figure.ApplyKeys(0, KeyMode::Evaluate);
}

std::unique_ptr<CTextObject> Title(const char* text, int size, uint32_t from, uint32_t to,
                                   CFPoint at, int start, int end) {
    auto title = SampleTitle(text, size, from, to, 2.0f, 0xff101020, 5.0f);
    title->SetSpan(start, end);
    title->GetTransform().position = at;
    return title;
}

std::unique_ptr<CStarObject> Star(float radius, int points, float ratio, uint32_t from, uint32_t to,
                                  CFPoint at, int end) {
    auto star = std::make_unique<CStarObject>();
    star->radius = radius;
    // SetStarParams takes the ratio before the number of points, the reverse of this function's
    // own order.
    star->SetStarParams(ratio, points, 0.0f, 0.0f, 1);
    star->decorations->decorations.push_back(Face(from, to, 45.0f));
    star->SetSpan(0, end);
    star->GetTransform().position = at;
    return star;
}

std::unique_ptr<CElipseObject> Ellipse(int width, int height, uint32_t from, uint32_t to,
                                       CFPoint at, int end) {
    auto ellipse = std::make_unique<CElipseObject>();
    // The path is built from a rectangle at the origin; the figure's place comes only from
    // SetPosition below.
    const RECT rect{0, 0, width, height};
    ellipse->RebuildPath(&rect);
    ellipse->decorations->decorations.push_back(Face(from, to, 90.0f));
    ellipse->SetSpan(0, end);
    ellipse->SetPosition(at);
    return ellipse;
}

// --- Painting -------------------------------------------------------------

// A round dab of soft paint laid over the pixels: full colour in the middle
// fading out towards the radius.
void Dab(std::vector<uint32_t>& pixels, int width, int height, float cx, float cy, float radius,
         uint32_t colour, float strength) {
    // The box around the dab is clipped to the picture, so paint may run over an edge. A dab
    // wholly outside leaves an empty range and the loops do nothing.
    const int x0 = std::max(0, int(std::floor(cx - radius)));
    const int x1 = std::min(width - 1, int(std::ceil(cx + radius)));
    const int y0 = std::max(0, int(std::floor(cy - radius)));
    const int y1 = std::min(height - 1, int(std::ceil(cy + radius)));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            // The distance is measured from the pixel's centre, as a share of the radius. The
            // radius must be above zero.
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
            if (d >= 1.0f)
                continue;
            // The falloff is quadratic: with strength 0.8, a pixel halfway out gets 0.8 * (1 -
            // 0.25) = 0.6. Strength has to stay within 0 to 1, or the mixed channels could leave
            // their byte.
            const float a = strength * (1.0f - d * d);
            uint32_t& p = pixels[size_t(y) * size_t(width) + size_t(x)];
            uint32_t mixed = 0;
            // Only the three colour bytes are mixed; the alpha byte of the paint colour is not
            // used.
            for (int shift = 0; shift < 24; shift += 8) {
                const float under = float((p >> shift) & 0xff);
                const float over = float((colour >> shift) & 0xff);
                mixed |= uint32_t(std::lround(under + (over - under) * a)) << shift;
            }
            // Alpha moves towards 255 by the same share as the colour. A clear pixel under a share
            // of 0.6 gets 153, and an opaque one stays opaque.
            const float alpha = float(p >> 24) + (255.0f - float(p >> 24)) * a;
            p = mixed | uint32_t(std::lround(alpha)) << 24;
        }
    }
}

// A stroke along a quadratic curve: dabs a third of their radius apart,
// the radius swelling in the middle as a pressed brush does.
void Stroke(std::vector<uint32_t>& pixels, int width, int height, CFPoint a, CFPoint b, CFPoint c,
            float radius, uint32_t colour) {
    // The two straight legs are never shorter than the curve, so the step count errs towards more
    // dabs. The first hill measures about 492 with radius 60, which makes 24 steps and 25 dabs.
    // The minimum of two keeps the division below from meeting zero.
    const float length = std::hypot(b.x - a.x, b.y - a.y) + std::hypot(c.x - b.x, c.y - b.y);
    const int steps = std::max(2, int(length / (radius / 3.0f)));
    for (int i = 0; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        const float u = 1.0f - t;
        // The middle point only pulls the curve towards itself. For the first hill, t = 0.5 gives
        // a quarter of a, half of b and a quarter of c, which is (200, 255), well below b at (200,
        // 200).
        const float x = u * u * a.x + 2 * u * t * b.x + t * t * c.x;
        const float y = u * u * a.y + 2 * u * t * b.y + t * t * c.y;
        // Pressure runs from 0.5 at both ends to 1 in the middle, so the first hill's dabs grow
        // from radius 30 to 60 and shrink again. The low strength is made up by overlapping dabs.
        const float pressure = 0.5f + 0.5f * std::sin(float(M_PI) * t);
        Dab(pixels, width, height, x, y, radius * pressure, colour, 0.35f);
    }
}

std::unique_ptr<CPainterObject> Painter(std::vector<uint32_t>& pixels, int width, int height,
                                        const char* name, int start, int end) {
    auto painter = std::make_unique<CPainterObject>();
    painter->SetPixels(pixels.data(), width, height);
    painter->SetName(name);
    painter->SetSpan(start, end);
    return painter;
}

} // namespace

void BuildTextEffectsSample(CSceneManager& scene) {
    constexpr int kFrames = 125;
    StartProject(scene, 0xff182038u, kFrames);
    const CPresetStage stage{scene.GetCanvasSize()};
    struct Line {
        const char* text;
        int size;
        uint32_t from, to;
        CFPoint at;
        int start, end, in, out;
    };
    // The second and third lines share one place and overlap from frame 60 to 69, so one fades
    // away while the next moves in.
    const Line lines[] = {
        {"Text Effects", 64, 0xffffe060, 0xffff6020, {320, 90}, 0, 125, kScaleRotateIn, kFadeOut},
        {"Fade in, fade out", 36, 0xffa0f0ff, 0xff2080ff, {320, 180}, 15, 70, kFadeIn, kFadeOut},
        {"Move across",
         36,
         0xffc0ffa0,
         0xff20a040,
         {320, 180},
         60,
         115,
         kLeftToRightIn,
         kLeftToRightOut},
        {"Grow and shrink",
         36,
         0xffffb0e0,
         0xffe02080,
         {320, 280},
         40,
         125,
         kCentreScaleIn,
         kCentreScaleOut},
    };
    for (const Line& line : lines) {
        auto title = Title(line.text, line.size, line.from, line.to, line.at, line.start, line.end);
        // The reference is taken before the move empties the pointer. The title itself stays where
        // it is in memory, and its span is what ComeAndGo reads.
        CTextObject& ref = *title;
        scene.AddObject(std::move(title));
        ComeAndGo(ref, stage, line.in, 15, line.out, 15);
    }
    FinishProject(scene);
}

void BuildFormEffectsSample(CSceneManager& scene) {
    constexpr int kFrames = 100;
    StartProject(scene, 0xff101010u, kFrames);
    auto ground = Ellipse(560, 120, 0xff203080, 0xff60a0ff, {40, 230}, kFrames);
    scene.AddObject(std::move(ground));
    struct Shape {
        int effect;
        CFPoint at;
        uint32_t from, to;
    };
    const Shape shapes[] = {
        {kTwirlEffectId, {130, 130}, 0xffffe040, 0xffff8000},
        {kSphereWaveEffectId, {320, 130}, 0xff80ffc0, 0xff008060},
        {kFlagEffectId, {510, 130}, 0xffff80c0, 0xffa00040},
    };
    // The three parts add up to the 100 frames that each star lives, so a change of kFrames calls
    // for a change here too.
    const CEffectTiming timing{30, 40, 30};
    for (const Shape& shape : shapes) {
        auto star = Star(80, 5, 0.5f, shape.from, shape.to, shape.at, kFrames);
        CStarObject& ref = *star;
        scene.AddObject(std::move(star));
        // If no effect comes back for an id, the star stays in the scene without one.
        if (auto effect = CreateFormEffect(shape.effect))
            ref.SetFormEffect(std::move(effect), &timing);
    }
    FinishProject(scene);
}

void BuildPaintingSample(CSceneManager& scene) {
    constexpr int kFrames = 100;
    StartProject(scene, 0xffffffffu, kFrames);
    std::vector<uint32_t> sky(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        // Dividing by the height less one makes t exactly 1 on the last row, so the sky runs from
        // 0xff4070d0 at the top to 0xffffc080 at the bottom.
        const float t = float(y) / float(kHeight - 1);
        const auto channel = [t](int top, int bottom) {
            // The difference is taken in signed integers, since blue falls from 0xd0 to 0x80 and
            // an unsigned one would wrap.
            return uint32_t(std::lround(float(top) + float(bottom - top) * t));
        };
        const uint32_t colour = 0xff000000u | channel(0x40, 0xff) << 16 | channel(0x70, 0xc0) << 8 |
                                channel(0xd0, 0x80);
        std::fill_n(sky.begin() + ptrdiff_t(y) * kWidth, kWidth, colour);
    }
    // The sun and the hills, in soft strokes over the sky.
    for (float r = 70; r > 10; r -= 12)
        Dab(sky, kWidth, kHeight, 470, 120, r, 0xfffff0a0, 0.5f);
    // Both hills have an end beyond the picture, at x -20 and x 680, so they run off its sides;
    // Dab clips what falls outside.
    Stroke(sky, kWidth, kHeight, {-20, 300}, {200, 200}, {420, 320}, 60, 0xff306030);
    Stroke(sky, kWidth, kHeight, {260, 340}, {480, 220}, {680, 300}, 70, 0xff407840);
    scene.AddObject(Painter(sky, kWidth, kHeight, "Painted sky", 0, kFrames));

    // The flowers come in on a layer of their own.
    std::vector<uint32_t> flowers(size_t(kWidth) * kHeight, 0x00ffffffu);
    // The flowers are painted into a buffer of white with zero alpha, so the layer stays clear
    // except where a dab raises the alpha.
    const struct {
        float x, y;
        uint32_t colour;
    } blooms[] = {{90, 300, 0xffff4060},  {170, 320, 0xffffd040}, {250, 305, 0xffff80ff},
                  {380, 330, 0xffff4060}, {470, 310, 0xffffffff}, {560, 325, 0xffffd040}};
    for (const auto& bloom : blooms) {
        // The stem rises from the bottom edge to the bloom and is painted first, so that petals
        // and centre cover its tip.
        Stroke(flowers, kWidth, kHeight, {bloom.x, float(kHeight)}, {bloom.x - 8, bloom.y + 30},
               {bloom.x, bloom.y}, 6, 0xff205020);
        for (int petal = 0; petal < 5; ++petal) {
            // Five petals stand 72 degrees apart. Each lies 9 pixels from the centre with a radius
            // of 9, so their faded rims meet there and the last dab covers the spot.
            const float angle = float(petal) * 2.0f * float(M_PI) / 5.0f;
            Dab(flowers, kWidth, kHeight, bloom.x + 9 * std::cos(angle),
                bloom.y + 9 * std::sin(angle), 9, bloom.colour, 0.8f);
        }
        Dab(flowers, kWidth, kHeight, bloom.x, bloom.y, 5, 0xffffa000, 0.9f);
    }
    auto layer = Painter(flowers, kWidth, kHeight, "Painted flowers", 20, kFrames);
    CPainterObject& ref = *layer;
    scene.AddObject(std::move(layer));
    // The layer lives from frame 20, so its fade runs from frame 20 to 50. The out effect is given
    // as -1, which is none of the preset ids above, with zero frames.
    ComeAndGo(ref, CPresetStage{scene.GetCanvasSize()}, kFadeIn, 30, -1, 0);
    FinishProject(scene);
}

// The table is built at the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<CSampleProject>& SampleProjects() {
    static const std::vector<CSampleProject> samples = {
        {"Sample.QRV", &BuildSampleProject},
        {"Text Effects.QRV", &BuildTextEffectsSample},
        {"Form Effects.QRV", &BuildFormEffectsSample},
        {"Painting.QRV", &BuildPaintingSample},
    };
    return samples;
}
