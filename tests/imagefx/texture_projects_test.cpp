// A project whose figures are filled with each texture, stored under
// projects/ and rendered by quorvane-render: it keeps its texture bytes,
// renders its stored frame, and renders the same pixels on a second run.
// The stored project is the one the code below builds; to write it again
// after a change:
//
//   QUORVANE_UPDATE_GOLDEN=1 build/dev/tests/imagefx/quorvane_imagefx_tests
//       --gtest_filter='TextureProject.*'   (one command line)
#include "builtins/builtins.h"
#include "command_runner.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/kinds/elipse_object.h"
#include "foundation/fill/fill_style.h"
#include "golden_image.h"
#include "imagefx/cellular_texture.h"
#include "imagefx/metal_texture.h"
#include "imagefx/noise_textures.h"
#include "imagefx/scaratch_texture.h"
#include "png_file.h"
#include "scene/scene_manager.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Canvas and output share this size, so the rendered frame is drawn one to one and the stored
// picture has the same dimensions.
constexpr int kWidth = 160, kHeight = 96;
const char* const kTextures[] = {"Cellular", "Marble", "Metal", "Scaratch", "Stone", "Wood"};
// Paired by index with kTextures, so both arrays must keep the same length. Figures are 50 x 40:
// the last one covers x 106 to 156 and y 52 to 92, which fits in 160 x 96 without touching a
// neighbour.
const CFPoint kSlots[] = {{2, 4}, {54, 4}, {106, 4}, {2, 52}, {54, 52}, {106, 52}};

// Needs the builtin textures registered first, because the registry makes the texture from its
// name.
std::unique_ptr<CGraph> TexturedFigure(const char* texture, const CFPoint& at) {
    auto face = std::make_unique<CFaceAdron>();
    face->fill.kind = 0;
    face->fill.colour = 0xFF806040;
    // Name and texture object are separate fields and setting one does not update the other, so
    // both are given the same name here.
    face->fill.texture.name = texture;
    face->fill.texture.texture = GetTextureRegistry().Create(texture);
    // Strength enough that every texture shows at this size.
    if (auto* s = dynamic_cast<CScaratchTexture*>(face->fill.texture.texture.get()))
        s->strength = 80;
    auto figure = std::make_unique<CElipseObject>();
    const RECT rect{0, 0, 50, 40};
    figure->RebuildPath(&rect);
    figure->decorations->decorations.push_back(std::move(face));
    // The span matches the project's single frame, the one Render asks for with 0-0.
    figure->SetSpan(0, 1);
    figure->SetPosition(at);
    return figure;
}

void BuildProject(CSceneManager& scene) {
    scene.ClearProject();
    scene.SetCanvasSize(POINT{kWidth, kHeight});
    CProjectSettings& settings = scene.GetProjectSettings();
    // The value is above the largest int32_t, so the explicit conversion keeps its bit pattern in
    // a signed settings word.
    settings[ProjectWord::FillColor] = int32_t(0xFF203040u);
    settings[ProjectWord::OutputWidth] = kWidth;
    settings[ProjectWord::OutputHeight] = kHeight;
    scene.SetFrameRange(0, 1);
    for (size_t i = 0; i < std::size(kTextures); ++i)
        scene.AddObject(TexturedFigure(kTextures[i], kSlots[i]));
    scene.SetCurrentFrame(0, true);
    scene.SetModified(0);
}

// Points into the source tree, so an update rewrites the project kept with the tests and not a
// temporary copy.
std::string StoredProject() {
    return std::string(QUORVANE_TEST_SOURCE_DIR) + "/projects/textures.QRV";
}

// An unreadable file is recorded as a failure without stopping the test, and the caller gets a
// default-made image.
CArgbImage ReadFrame(const std::string& path) {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    CArgbImage image;
    if (!ReadRgbaPng(path, rgba, width, height)) {
        ADD_FAILURE() << "cannot read " << path;
        return image;
    }
    image.Allocate(RECT{0, 0, width, height});
    for (size_t i = 0; i < image.PixelCount(); ++i) {
        // The file's bytes are in the order R, G, B, A and the image wants ARGB words: 10 20 30 FF
        // becomes 0xFF102030. Widening before the shift keeps an alpha of 128 or more out of the
        // sign bit of an int.
        const uint8_t* p = &rgba[i * 4];
        image.Pixels()[i] =
            uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    return image;
}

class TextureProject : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltins(); }

    // Renders the stored project, never the fixture's scene. The %d in the output name becomes the
    // frame number, and the folder is created before the command runs.
    CCommandResult Render(const std::string& out) {
        fs::create_directories(fs::path(home.Path() + "/" + out).parent_path());
        return RunCommand({QUORVANE_RENDER_BIN, StoredProject(), "-o", home.Path() + "/" + out,
                           "--frames", "0-0"},
                          home.Path());
    }

    CTempHome home;
    CSceneManager scene{SceneSettingsFiles::Ignore};
};

TEST_F(TextureProject, StoredProjectIsTheOneTheCodeBuildsAndKeepsItsTextures) {
    BuildProject(scene);
    const std::string built = home.Path() + "/textures.QRV";
    ASSERT_TRUE(scene.SaveFile(built));
    const std::string stored = StoredProject();
    // The variable counts as set even when it is empty. The comparison below then passes, since
    // stored has just been copied from built.
    if (std::getenv("QUORVANE_UPDATE_GOLDEN")) {
        fs::create_directories(fs::path(stored).parent_path());
        fs::copy_file(built, stored, fs::copy_options::overwrite_existing);
    }
    EXPECT_EQ(ReadFileBytes(stored), ReadFileBytes(built))
        << stored << " is out of date: see the top of " << __FILE__;

    // A second manager, so that what it saves can only come from the stored file.
    CSceneManager opened{SceneSettingsFiles::Ignore};
    ASSERT_TRUE(opened.OpenFile(stored, RECT{0, 0, 0, 0}));
    ASSERT_EQ(opened.GetObjectCount(), int(std::size(kTextures)));
    const std::string resaved = home.Path() + "/resaved.QRV";
    ASSERT_TRUE(opened.SaveFile(resaved));
    // A texture parameter lost or altered by loading would show as differing bytes here.
    EXPECT_EQ(ReadFileBytes(resaved), ReadFileBytes(stored));
}

// Tolerance: 2 levels, a neighbour's range and 1 % of the pixels, for the
// outline edges and scratch lines of another OpenGL driver.
TEST_F(TextureProject, RendersHeadlessAsStoredAndTheSameOnASecondRun) {
    const CCommandResult first = Render("first/f_%d.png");
    // Checked before the picture is read, so a failed run reports its own error output and not
    // merely a missing file.
    ASSERT_EQ(first.status, 0) << first.err;
    const CCommandResult second = Render("second/f_%d.png");
    ASSERT_EQ(second.status, 0) << second.err;
    const CArgbImage frame = ReadFrame(home.Path() + "/first/f_0.png");
    ASSERT_EQ(frame.Width(), kWidth);
    ASSERT_EQ(frame.Height(), kHeight);
    // Both runs use the same driver, so no tolerance is given here, unlike the comparison with the
    // golden picture.
    EXPECT_TRUE(frame.ComparePixels(ReadFrame(home.Path() + "/second/f_0.png")))
        << "two runs render different pixels";
    EXPECT_TRUE(MatchesGolden("texture_project_frame0", frame, CGoldenTolerance{2, 1, 0.01}));
}

} // namespace
