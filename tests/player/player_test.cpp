// Round trips through the self-running package: the export writes it with
// the real quorvane-player, and the package, run with --dump-frame, must
// show the very palette frames the exporter put in. Damaged packages end
// with a message and a failure status.
#include "builtins/builtins.h"
#include "command_runner.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/raster/argb_image.h"
#include "media/exe_package.h"
#include "media/palette_frame.h"
#include "package_frames.h"
#include "sample_project_test.h"
#include "scene/frame_renderer.h"
#include "scene/sample_project.h"
#include "scene/scene_manager.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr int kWidth = 80;
constexpr int kHeight = 60;

bool ReadPicture(const std::string& path, CArgbImage& image) {
    CImageFileReader reader;
    int x = 0, y = 0, w = 0, h = 0;
    if (!reader.Open(path) || !reader.GetInfo(x, y, w, h))
        return false;
    image = CArgbImage(RECT{0, 0, w, h});
    return reader.ReadPixels(image.Pixels(), w, h) != 0;
}

class PackagePlayer : public CSampleProjectTest {
protected:
    PackagePlayer() : CSampleProjectTest(kWidth, kHeight) {}

    std::string WritePackage(const CExeAnimAttrib& attrib, const CExportFrames& frames) {
        CExePackageSettings settings;
        settings.playerPath = QUORVANE_PLAYER_BIN;
        settings.attrib = attrib;
        settings.frames = frames;
        CSilentProgress silent;
        const CExportResult result = RenderExePackage(scene, Path("show"), settings, silent);
        EXPECT_EQ(result.status, ExportStatus::Done) << result.error;
        return result.path;
    }

    // The exporter's palette frame of frame, as colours.
    CArgbImage PaletteFrame(int frame) { return PackagedFrameColours(Reference(frame)); }
};

TEST_F(PackagePlayer, DumpedFramesAreThePaletteFramesPutIn) {
    CExeAnimAttrib attrib;
    attrib.dimensionMode = 0;
    const std::string package = WritePackage(attrib, {3, 6});
    for (const int k : {0, 2}) {
        const std::string png = Path("frame" + std::to_string(k) + ".png");
        const CCommandResult run = RunCommand({package, "--dump-frame", std::to_string(k), png});
        ASSERT_EQ(run.status, 0) << run.err;
        CArgbImage dumped;
        ASSERT_TRUE(ReadPicture(png, dumped)) << png;
        EXPECT_TRUE(dumped.ComparePixels(PaletteFrame(3 + k))) << "frame " << k;
    }
    const CCommandResult past = RunCommand({package, "--dump-frame", "3", Path("x.png")});
    EXPECT_EQ(past.status, 2);
    EXPECT_NE(past.err.find("frames 0 to 2"), std::string::npos) << past.err;
}

TEST_F(PackagePlayer, CustomSizeStretchesTheFramesAndShowsTheMessage) {
    CExeAnimAttrib attrib;
    attrib.width = 120;
    attrib.height = 100;
    attrib.message = "HELLO";
    attrib.textColour = 0x0000FF00; // green
    const std::string package = WritePackage(attrib, {0, 1});
    const CCommandResult run = RunCommand({package, "--dump-frame", "0", Path("big.png")});
    ASSERT_EQ(run.status, 0) << run.err;
    CArgbImage dumped;
    ASSERT_TRUE(ReadPicture(Path("big.png"), dumped));
    ASSERT_EQ(dumped.Width(), 120);
    ASSERT_EQ(dumped.Height(), 100);
    // The message's green is in the bottom half only.
    int top = 0, bottom = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 120; ++x)
            if (dumped.Pixels()[size_t(y) * 120 + size_t(x)] == 0xFF00FF00u)
                ++(y < 50 ? top : bottom);
    EXPECT_EQ(top, 0);
    EXPECT_GT(bottom, 20);
}

TEST_F(PackagePlayer, DamagedPackagesSayWhyAndFail) {
    CExeAnimAttrib attrib;
    attrib.dimensionMode = 0;
    const std::string package = WritePackage(attrib, {0, 2});
    const std::vector<uint8_t> good = ReadFileBytes(package);
    const size_t size = good.size();
    const struct {
        const char* name;
        size_t at; // byte to change, counted from the end
        bool cut;  // cut the file there instead
        const char* message;
    } damages[] = {
        {"last byte cut", 1, true, "no animation package"},
        {"entries cut", 200, true, "no animation package"},
        {"byte in the frames", 500, false, "checksum"},
        {"trailer's entry count", 8, false, "cut short"},
    };
    for (const auto& d : damages) {
        std::vector<uint8_t> bytes = good;
        if (d.cut)
            bytes.resize(size - d.at);
        else
            bytes[size - d.at] ^= 0x5A;
        const std::string path = Path(std::string("damaged-") + std::to_string(d.at));
        WriteFileBytes(path, bytes);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        const CCommandResult run = RunCommand({path, "--dump-frame", "0", Path("d.png")});
        EXPECT_EQ(run.status, 1) << d.name;
        EXPECT_NE(run.err.find(d.message), std::string::npos) << d.name << ": " << run.err;
        EXPECT_FALSE(std::filesystem::exists(Path("d.png"))) << d.name;
    }
}

// File names are bytes: a package exported into a folder whose name is not
// UTF-8 finds itself there, and writes its frame under such a name.
TEST_F(PackagePlayer, PlaysFromAFolderWhoseNameIsNotUtf8) {
    const std::string folder = Path("bad\xff name");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    CExePackageSettings settings;
    settings.playerPath = QUORVANE_PLAYER_BIN;
    settings.attrib.dimensionMode = 0;
    settings.frames = {0, 2};
    CSilentProgress silent;
    const CExportResult result = RenderExePackage(scene, folder + "/show", settings, silent);
    ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
    const std::string png = folder + "/frame\xfe.png";
    const CCommandResult run = RunCommand({result.path, "--dump-frame", "1", png});
    ASSERT_EQ(run.status, 0) << run.err;
    CArgbImage dumped;
    ASSERT_TRUE(ReadPicture(png, dumped)) << run.err;
    EXPECT_TRUE(dumped.ComparePixels(PaletteFrame(1)));
}

// A package with the project's sound plays its loop and ends by itself,
// with or without a sound output device (without one, silently).
TEST_F(PackagePlayer, PackageWithSoundPlaysToItsEnd) {
    AddTone(22050, 0.5);
    CExeAnimAttrib attrib;
    attrib.loopMode = 1;
    attrib.loopCount = 1;
    const std::string package = WritePackage(attrib, {0, 3});
    const CCommandResult run = RunCommand({"env", "QT_QPA_PLATFORM=offscreen", package});
    EXPECT_EQ(run.status, 0) << run.err;
}

// The project's sound file may be away for a while (the project still
// names it): the package is written without it, and plays.
TEST_F(PackagePlayer, AProjectSoundThatIsAwayLeavesThePackageSilent) {
    scene.SetAudioPath(Path("away.wav"));
    CExeAnimAttrib attrib;
    attrib.dimensionMode = 0;
    const std::string package = WritePackage(attrib, {0, 2});
    ASSERT_FALSE(package.empty());
    const CCommandResult run = RunCommand({package, "--dump-frame", "1", Path("f.png")});
    ASSERT_EQ(run.status, 0) << run.err;
    CArgbImage dumped;
    ASSERT_TRUE(ReadPicture(Path("f.png"), dumped));
    EXPECT_TRUE(dumped.ComparePixels(PaletteFrame(1)));
}

TEST(PlayerProgram, WithoutAPackageItSaysSo) {
    CTempHome home;
    const CCommandResult run =
        RunCommand({QUORVANE_PLAYER_BIN, "--dump-frame", "0", home.Path() + "/x.png"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no animation package"), std::string::npos) << run.err;
    const CCommandResult usage = RunCommand({QUORVANE_PLAYER_BIN, "--dump-frame", "zero"});
    EXPECT_EQ(usage.status, 2);
}

// The headless renderer writes the package, which then plays its frames.
TEST(RenderPackage, CommandLineWritesAPackageThatPlays) {
    CTempHome home;
    const std::string package = home.Path() + "/sample";
    const CCommandResult render = RunCommand({QUORVANE_RENDER_BIN, "-o", package, "--format", "exe",
                                              "--frames", "0-1", "--size", "64x48"});
    ASSERT_EQ(render.status, 0) << render.err;
    const CCommandResult run = RunCommand({package, "--dump-frame", "1", home.Path() + "/f.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    CArgbImage frame;
    ASSERT_TRUE(ReadPicture(home.Path() + "/f.png", frame));
    EXPECT_EQ(frame.Width(), 64);
    EXPECT_EQ(frame.Height(), 48);
}

} // namespace
