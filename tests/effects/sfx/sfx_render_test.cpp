// Particle, Fire and Spray Light projects rendered by quorvane-render:
// frames rendered alone equal the same frames of a full run and of a second
// run, and the effects animate. The figures move along their keys, so a
// replay that ignored the transform of each past frame would show.
#include "builtins/builtins.h"
#include "command_runner.h"
#include "effects/core/effect_keys.h"
#include "effects/core/effect_registry.h"
#include "effects/sfx/fire_effect.h"
#include "effects/sfx/particle_effect.h"
#include "effects/sfx/spray_light.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/kinds/compound_object.h"
#include "figures/kinds/elipse_object.h"
#include "foundation/raster/argb_image.h"
#include "png_file.h"
#include "scene/frame_renderer.h"
#include "scene/scene_manager.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 96, kHeight = 64, kFrames = 48;

// A yellow ellipse of width x height living from the first frame to end.
std::unique_ptr<CElipseObject> Ellipse(int first, int end = kFrames, int width = 30,
                                       int height = 20) {
    auto figure = std::make_unique<CElipseObject>();
    const RECT rect{0, 0, width, height};
    figure->RebuildPath(&rect);
    auto face = std::make_unique<CFaceAdron>();
    face->fill.kind = 0;
    face->fill.colour = 0xFFE0C040;
    figure->decorations->decorations.push_back(std::move(face));
    figure->SetSpan(first, end);
    return figure;
}

std::unique_ptr<CGraph> Figure(int effectId, int first) {
    auto figure = Ellipse(first);
    figure->SetFormEffect(CreateFormEffect(effectId), nullptr);
    if (effectId == kParticleEffectId) {
        auto& effect = static_cast<CParticleEffect&>(*figure->GetFormEffect());
        auto& emitter = effect.GetParticleSet().emitters[0];
        emitter.Channel(EParticleChannel::Number).curve.SetPoints({{0, 30}});
        emitter.Channel(EParticleChannel::MotionRand).curve.SetPoints({{0, 40}});
        emitter.Channel(EParticleChannel::MotionOverLife).curve.SetPoints({{0, 20}});
        effect.GetParams().shape = kEmitRectangle;
    } else {
        // Fewer and smaller flames than the default glare: a quicker render
        // in which single flames still show.
        auto& key = static_cast<CFireParam&>(*figure->GetFormEffect()->GetParamKey());
        key.number = 200;
        key.size = 90;
    }
    const float lane = effectId == kParticleEffectId ? 18.0f : 44.0f;
    figure->SetPosition(CFPoint(20, lane));
    figure->ApplyKeys(first, KeyMode::Record);
    figure->SetPosition(CFPoint(70, lane - 6));
    figure->ApplyKeys(kFrames - 1, KeyMode::Record);
    figure->ApplyKeys(first, KeyMode::Evaluate);
    return figure;
}

// A Spray Light figure whose rays grow from frame 30 to 46: its frames
// follow from its key and transform alone.
std::unique_ptr<CGraph> SprayLightFigure() {
    auto figure = Ellipse(30);
    const CEffectTiming timing{16, 1, 1};
    figure->SetFormEffect(CreateFormEffect(kSprayLightEffectId), &timing);
    auto& effect = static_cast<CSprayLightEffect&>(*figure->GetFormEffect());
    effect.lightColour = 0x90FFFFA0u;
    effect.maxLength = 120;
    figure->SetPosition(CFPoint(60, 30));
    figure->ApplyKeys(30, KeyMode::Record);
    return figure;
}

// Bytes that differ, all of them when the sizes do.
size_t Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size())
        return std::max(a.size(), b.size());
    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        count += a[i] != b[i];
    return count;
}

class SpecialRender : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltins(); }

    // The effects side by side, their figures starting at other frames.
    std::string Project() {
        std::vector<std::unique_ptr<CGraph>> figures;
        figures.push_back(Figure(kParticleEffectId, 3));
        figures.push_back(Figure(kFireEffectId, 9));
        figures.push_back(SprayLightFigure());
        return Save("special", std::move(figures));
    }

    std::string Save(const std::string& name, std::vector<std::unique_ptr<CGraph>> figures) {
        CSceneManager scene{SceneSettingsFiles::Ignore};
        return Save(scene, name, std::move(figures));
    }

    std::string Save(CSceneManager& scene, const std::string& name,
                     std::vector<std::unique_ptr<CGraph>> figures) {
        scene.ClearProject();
        scene.SetCanvasSize(POINT{kWidth, kHeight});
        CProjectSettings& settings = scene.GetProjectSettings();
        settings[ProjectWord::FillColor] = int32_t(0xFF102030u);
        settings[ProjectWord::OutputWidth] = kWidth;
        settings[ProjectWord::OutputHeight] = kHeight;
        scene.SetFrameRange(0, kFrames);
        for (auto& figure : figures)
            scene.AddObject(std::move(figure));
        scene.SetCurrentFrame(0, true);
        const std::string path = home.Path() + "/" + name + ".QRV";
        EXPECT_TRUE(scene.SaveFile(path));
        return path;
    }

    void Render(const std::string& project, const std::string& out, const std::string& frames) {
        fs::create_directories(home.Path() + "/" + out);
        const CCommandResult result =
            RunCommand({QUORVANE_RENDER_BIN, project, "-o", home.Path() + "/" + out + "/f_%d.png",
                        "--frames", frames},
                       home.Path());
        ASSERT_EQ(result.status, 0) << result.err;
    }

    std::vector<uint8_t> Frame(const std::string& out, int frame) {
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        const std::string path = home.Path() + "/" + out + "/f_" + std::to_string(frame) + ".png";
        EXPECT_TRUE(ReadRgbaPng(path, rgba, width, height)) << path;
        return rgba;
    }

    CTempHome home;
};

TEST_F(SpecialRender, FramesAloneEqualAFullRunAndASecondRun) {
    const std::string project = Project();
    Render(project, "run", "0-45");
    Render(project, "alone", "40-45");
    Render(project, "again", "40-45");
    for (int frame = 40; frame <= 45; ++frame) {
        const std::vector<uint8_t> run = Frame("run", frame);
        EXPECT_EQ(Differing(Frame("alone", frame), run), 0u) << "frame " << frame << " alone";
        EXPECT_EQ(Differing(Frame("again", frame), run), 0u)
            << "frame " << frame << " in a second run";
    }
    EXPECT_GT(Differing(Frame("run", 44), Frame("run", 45)), 0u) << "the effect animates";
}

// Keys edited after frames were shown, and the edit taken back: the frame
// shown next is the one the project gives when read afresh, whatever the
// simulation met before.
TEST_F(SpecialRender, EditedKeysDrawAsTheProjectReadAfresh) {
    struct CEdit {
        int effect;
        const char* what;
        std::function<void(CGraph&, bool)> apply; // edited or as before
    };
    const CEdit edits[] = {
        {kFireEffectId, "the flames' number and size",
         [](CGraph& figure, bool edited) {
             auto& key = static_cast<CFireParam&>(*figure.GetFormEffect()->GetParamKey());
             figure.ApplyKeys(9, KeyMode::Evaluate);
             key.number = edited ? 1500 : 200;
             key.size = edited ? 200.0f : 90.0f;
             figure.ApplyKeys(9, KeyMode::Record);
         }},
        {kFireEffectId, "the figure's first place",
         [](CGraph& figure, bool edited) {
             figure.ApplyKeys(9, KeyMode::Evaluate);
             figure.GetTransform().position = CFPoint(edited ? 40.0f : 20.0f, 44);
             figure.ApplyKeys(9, KeyMode::Record);
         }},
        {kParticleEffectId, "the figure's first place",
         [](CGraph& figure, bool edited) {
             figure.ApplyKeys(3, KeyMode::Evaluate);
             figure.GetTransform().position = CFPoint(edited ? 60.0f : 20.0f, 18);
             figure.ApplyKeys(3, KeyMode::Record);
         }},
    };
    constexpr int kShown = 30;
    for (const CEdit& edit : edits) {
        SCOPED_TRACE(edit.what);
        CSceneManager scene{SceneSettingsFiles::Ignore};
        if (!scene.AttachWindow(nullptr, kWidth, kHeight))
            GTEST_SKIP() << "no off-screen OpenGL context";
        std::vector<std::unique_ptr<CGraph>> figures;
        figures.push_back(Figure(edit.effect, edit.effect == kFireEffectId ? 9 : 3));
        Save(scene, "before", std::move(figures));
        CGraph& figure = *scene.GetObjectAt(0);
        const RECT canvas{0, 0, kWidth, kHeight};
        auto draw = [&](CSceneManager& from, int frame) {
            CArgbImage image(canvas);
            EXPECT_TRUE(from.GetFrameRenderer()->RenderFrame(frame, image)) << frame;
            return std::vector<uint32_t>(image.Pixels(), image.Pixels() + image.PixelCount());
        };
        for (int frame = 0; frame < kShown; ++frame)
            draw(scene, frame);
        const std::vector<uint32_t> before = draw(scene, kShown);

        edit.apply(figure, true);
        const std::vector<uint32_t> edited = draw(scene, kShown);
        const std::string path = home.Path() + "/edited.QRV";
        ASSERT_TRUE(scene.SaveFile(path));
        edit.apply(figure, false);
        EXPECT_EQ(draw(scene, kShown), before) << "taken back";

        CSceneManager afresh{SceneSettingsFiles::Ignore};
        ASSERT_TRUE(afresh.AttachWindow(nullptr, kWidth, kHeight));
        ASSERT_TRUE(afresh.OpenFile(path, RECT{0, 0, 0, 0}));
        const std::vector<uint32_t> read = draw(afresh, kShown);
        EXPECT_NE(read, before) << "the edit shows";
        EXPECT_EQ(edited, read);
    }
}

// Frames shown one after another step the particles once each: an
// unchanged figure does not start its simulation again.
TEST_F(SpecialRender, FramesInTurnStepTheParticlesOnceEach) {
    CSceneManager scene{SceneSettingsFiles::Ignore};
    if (!scene.AttachWindow(nullptr, kWidth, kHeight))
        GTEST_SKIP() << "no off-screen OpenGL context";
    std::vector<std::unique_ptr<CGraph>> figures;
    figures.push_back(Figure(kParticleEffectId, 0));
    Save(scene, "turn", std::move(figures));
    auto& effect = static_cast<CParticleEffect&>(*scene.GetObjectAt(0)->GetFormEffect());
    CArgbImage image(RECT{0, 0, kWidth, kHeight});
    const int64_t before = effect.GetStepsRun();
    for (int frame = 0; frame < 20; ++frame)
        ASSERT_TRUE(scene.GetFrameRenderer()->RenderFrame(frame, image));
    EXPECT_EQ(effect.GetStepsRun() - before, 20);
}

// A glare of many flames over a long span, its frame 70 rendered at the end
// of a run from 0, of a run from 60, and alone: the sprites are drawn the
// same whatever the renderer drew before them.
TEST_F(SpecialRender, ManyFlamesDrawTheSameAfterAnyRun) {
    constexpr int kLong = 400;
    auto figure = Ellipse(2, kLong, 40, 28);
    const CEffectTiming timing{12, kLong - 40, 12};
    figure->SetFormEffect(CreateFormEffect(kFireEffectId), &timing);
    figure->SetPosition(CFPoint(20, 30));
    figure->ApplyKeys(2, KeyMode::Record);
    figure->SetPosition(CFPoint(70, 26));
    figure->ApplyKeys(kLong - 1, KeyMode::Record);
    figure->ApplyKeys(2, KeyMode::Evaluate);

    CSceneManager scene{SceneSettingsFiles::Ignore};
    scene.ClearProject();
    scene.SetCanvasSize(POINT{kWidth, kHeight});
    CProjectSettings& settings = scene.GetProjectSettings();
    settings[ProjectWord::FillColor] = int32_t(0xFF102030u);
    settings[ProjectWord::OutputWidth] = kWidth;
    settings[ProjectWord::OutputHeight] = kHeight;
    scene.SetFrameRange(0, kLong);
    scene.AddObject(std::move(figure));
    scene.SetCurrentFrame(0, true);
    const std::string project = home.Path() + "/glare.QRV";
    ASSERT_TRUE(scene.SaveFile(project));

    Render(project, "from0", "0-70");
    Render(project, "from60", "60-70");
    Render(project, "alone", "70-70");
    const std::vector<uint8_t> run = Frame("from0", 70);
    EXPECT_EQ(Differing(Frame("from60", 70), run), 0u);
    EXPECT_EQ(Differing(Frame("alone", 70), run), 0u);
}

// A group holding a figure with particles: its picture is the same whatever
// frame the project stands at when the group is drawn, so that a frame
// exported from the window equals the one the headless renderer gives.
TEST_F(SpecialRender, AGroupDrawsItsChildrenAlikeAtAnyCurrentFrame) {
    auto group = std::make_unique<CCompoundObject>();
    std::vector<std::unique_ptr<CGraph>> children;
    children.push_back(Figure(kParticleEffectId, 3));
    group->SetChildren(std::move(children));
    group->SetSpan(0, kFrames);
    std::vector<std::unique_ptr<CGraph>> figures;
    figures.push_back(std::move(group));
    const std::string project = Save("group", std::move(figures));

    std::vector<std::vector<uint32_t>> shown;
    for (int current : {0, 20, 35}) {
        CSceneManager scene{SceneSettingsFiles::Ignore};
        if (!scene.AttachWindow(nullptr, kWidth, kHeight))
            GTEST_SKIP() << "no off-screen OpenGL context";
        ASSERT_TRUE(scene.OpenFile(project, RECT{0, 0, 0, 0}));
        scene.SetCurrentFrame(current, true);
        CArgbImage image(RECT{0, 0, kWidth, kHeight});
        ASSERT_TRUE(scene.GetFrameRenderer()->RenderFrame(20, image));
        shown.emplace_back(image.Pixels(), image.Pixels() + image.PixelCount());
    }
    EXPECT_EQ(shown[1], shown[0]) << "standing at frame 20";
    EXPECT_EQ(shown[2], shown[0]) << "standing at frame 35";
}

// A group's picture shows its children as they were drawn alone at the
// group's first frame: the particles and flames of a grouped figure stay
// where the figure's own are, within the group's rectangle. A group made
// while the project stood at a later frame shows the figure where it stood
// then, its sprites around it.
TEST_F(SpecialRender, AGroupShowsItsChildsSpritesWhereTheFigureAloneDoes) {
    constexpr int kFirst = 3, kMoved = 10;
    for (const int effectId : {kParticleEffectId, kFireEffectId}) {
        for (const int groupedAt : {kFirst, 20}) {
            SCOPED_TRACE(std::to_string(effectId) + " grouped at " + std::to_string(groupedAt));
            CSceneManager scene{SceneSettingsFiles::Ignore};
            if (!scene.AttachWindow(nullptr, kWidth, kHeight))
                GTEST_SKIP() << "no off-screen OpenGL context";
            // The figure goes kMoved to the right by frame 13 and stays.
            std::unique_ptr<CGraph> figure = Figure(effectId, kFirst);
            const CFPoint start = figure->GetTransform().position;
            for (const int frame : {13, kFrames - 1}) {
                figure->GetTransform().position = CFPoint(start.x + kMoved, start.y);
                figure->ApplyKeys(frame, KeyMode::Record);
            }
            figure->ApplyKeys(kFirst, KeyMode::Evaluate);
            // A small second figure far to the right and below: the group's
            // rectangle starts well away from the scene's origin.
            auto other = Ellipse(kFirst, kFrames, 4, 4);
            other->SetPosition(CFPoint(88, 58));
            other->ApplyKeys(kFirst, KeyMode::Record);
            std::vector<std::unique_ptr<CGraph>> figures;
            figures.push_back(std::move(figure));
            figures.push_back(std::move(other));
            const std::string alone = Save(scene, "alone", std::move(figures));
            // Drawn, then grouped as in the window.
            scene.SetCurrentFrame(groupedAt, true);
            CArgbImage shown(RECT{0, 0, kWidth, kHeight});
            ASSERT_TRUE(scene.GetFrameRenderer()->RenderFrame(groupedAt, shown));
            scene.GetObjectAt(0)->SetSelected(1);
            scene.GetObjectAt(1)->SetSelected(1);
            scene.GroupSelection();
            ASSERT_EQ(scene.GetObjectCount(), 1);
            ASSERT_EQ(scene.GetObjectAt(0)->GetStartFrame(), kFirst);
            const RECT r = GetSceneBounds(*scene.GetObjectAt(0));
            const std::string grouped = home.Path() + "/grouped.QRV";
            ASSERT_TRUE(scene.SaveFile(grouped));

            const std::string frames = std::to_string(kFirst) + "-" + std::to_string(kFirst);
            Render(alone, "alone", frames);
            Render(grouped, "grouped", frames);
            const std::vector<uint8_t> a = Frame("alone", kFirst);
            const std::vector<uint8_t> g = Frame("grouped", kFirst);
            ASSERT_EQ(a.size(), size_t(kWidth) * kHeight * 4);
            ASSERT_EQ(g.size(), a.size());
            // Inside the group's rectangle, off its edge pixels and the
            // second figure, against the figure drawn alone where it stood.
            const int dx = groupedAt == kFirst ? 0 : kMoved;
            int inside = 0, differing = 0;
            for (int y = std::max(0, int(r.top) + 1); y < std::min(kHeight, int(r.bottom) - 1);
                 ++y) {
                for (int x = std::max(dx, int(r.left) + 1); x < std::min(kWidth, int(r.right) - 1);
                     ++x) {
                    if (x >= 80 && y >= 50)
                        continue;
                    const size_t at = (size_t(y) * kWidth + size_t(x)) * 4;
                    const size_t from = at - size_t(dx) * 4;
                    ++inside;
                    int worst = 0;
                    for (int k = 0; k < 3; ++k)
                        worst = std::max(worst, std::abs(int(a[from + k]) - int(g[at + k])));
                    differing += worst > 16;
                }
            }
            ASSERT_GT(inside, 1000);
            EXPECT_LE(differing, inside / 400) << differing << " of " << inside << " pixels differ";
        }
    }
}

// A group read back from its project finds the place of its children in
// its picture where it was when the group was made, for figures whose
// effect draws through the frame's camera as well: a group moved off them
// would show its children elsewhere, or not at all.
TEST_F(SpecialRender, AGroupReadBackKeepsItsChildrenInPlace) {
    for (const std::string name : {"Rotate 3D", "Page Curl", "Twist", "Tile", "Spray Light"}) {
        SCOPED_TRACE(name);
        int effectId = -1;
        for (const CEffectRegistry::CEntry& entry : GetFormEffectRegistry().List()) {
            if (entry.info->name == name)
                effectId = entry.id;
        }
        ASSERT_NE(effectId, -1);
        CSceneManager scene{SceneSettingsFiles::Ignore};
        if (!scene.AttachWindow(nullptr, kWidth, kHeight))
            GTEST_SKIP() << "no off-screen OpenGL context";
        // The effect flat from frame 13 to 33.
        auto figure = Ellipse(3);
        const CEffectTiming timing{10, 20, 10};
        figure->SetFormEffect(CreateFormEffect(effectId), &timing);
        figure->SetPosition(CFPoint(40, 30));
        figure->ApplyKeys(3, KeyMode::Record);
        auto other = Ellipse(3, kFrames, 4, 4);
        other->SetPosition(CFPoint(4, 4));
        other->ApplyKeys(3, KeyMode::Record);
        std::vector<std::unique_ptr<CGraph>> figures;
        figures.push_back(std::move(figure));
        figures.push_back(std::move(other));
        Save(scene, "alone", std::move(figures));
        scene.SetCurrentFrame(16, true);
        CArgbImage shown(RECT{0, 0, kWidth, kHeight});
        ASSERT_TRUE(scene.GetFrameRenderer()->RenderFrame(16, shown));
        scene.GetObjectAt(0)->SetSelected(1);
        scene.GetObjectAt(1)->SetSelected(1);
        scene.GroupSelection();
        auto* group = dynamic_cast<CCompoundObject*>(scene.GetObjectAt(0));
        ASSERT_NE(group, nullptr);
        const std::string path = home.Path() + "/grouped.QRV";
        ASSERT_TRUE(scene.SaveFile(path));

        CSceneManager reopened{SceneSettingsFiles::Ignore};
        ASSERT_TRUE(reopened.OpenFile(path, RECT{0, 0, 0, 0}));
        auto* read = dynamic_cast<CCompoundObject*>(reopened.GetObjectAt(0));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetGroupOrigin().x, group->GetGroupOrigin().x);
        EXPECT_EQ(read->GetGroupOrigin().y, group->GetGroupOrigin().y);
    }
}

} // namespace
