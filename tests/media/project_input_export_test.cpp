// Exports refuse to write over the files the project reads: its project
// file, its sound, its background movie, the pictures it shows, and the
// files an animation package is made of.
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/io/input_files.h"
#include "media/exe_package.h"
#include "media/frame_export.h"
#include "media/media_import.h"
#include "media/palette_frame.h"
#include "media/swf_writer.h"
#include "sample_project_test.h"
#include "scene/movie_track.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

namespace fs = std::filesystem;

namespace {

// Builds a project that has taken in several kinds of files, so that each export under test has
// one it must refuse to overwrite. The record of those files is reached through free functions and
// outlives a fixture, hence the clearing before and after each test.
class ProjectInputExport : public CSampleProjectTest {
protected:
    ProjectInputExport() : CSampleProjectTest(64, 48) {}

    void SetUp() override {
        // This has to come before the base set-up and the reads below, or it would drop the very
        // files the test relies on.
        ForgetProjectInputFiles();
        CSampleProjectTest::SetUp();
        // A skip in the base set-up returns only from that function, so it has to be checked again
        // before the scene is used.
        if (IsSkipped())
            return;
        // The project as the user has it: saved, opened again, with a sound,
        // a background movie and a picture it has read.
        ASSERT_TRUE(scene.SaveFile(Path("title.QRV")));
        ASSERT_TRUE(OpenProjectOrMedia(scene, Path("title.QRV"), RECT{0, 0, 0, 0}));
        AddTone(8000, 0.2);
        WriteFileBytes(Path("back.mov"), {'m', 'o', 'o', 'v'});
        scene.GetMovieTrack().SetPath(Path("back.mov"));
        WriteFileBytes(Path("pic.png"), {'p', 'n', 'g'});
        // Nothing else here makes the scene look at pic.png; this call is how the picture comes to
        // be among the files read.
        ASSERT_EQ(ResolveImagePath(Path("pic.png")), Path("pic.png"));
        // The project itself has no use for this file. It becomes an input only through the
        // package settings' playerPath.
        WriteFileBytes(Path("player"), {'e', 'l', 'f'});
        // Both links end at the project file under a name that differs from it, so a comparison of
        // path strings alone would let the export through.
        fs::create_symlink(Path("title.QRV"), Path("link.gif"));
        fs::create_symlink(Path("title.QRV"), Path("link.flc"));
        // The folder must exist for sub/../title.QRV to resolve, and it gives the sequence's frame
        // 0 a place where it could be written.
        fs::create_directory(Path("sub"));
    }
    // Clears the record again, so that no path from this test's folder is held against an export
    // in a later test of the same process.
    void TearDown() override { ForgetProjectInputFiles(); }

    // Paths are taken relative to the home folder and include those in subfolders, so a stray
    // sub/frame0.png would show. A set makes two listings comparable whatever order the directory
    // is read in.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(home.Path()))
            names.insert(fs::relative(entry.path(), home.Path()).string());
        return names;
    }

    CSilentProgress silent;
};

// Each exporter is wrapped to take just an output path, so one table can drive them all. A case
// passes when the export fails for the right reason, the input keeps its bytes and the folder
// keeps its names.
TEST_F(ProjectInputExport, ExportsOverTheProjectsFilesAreRefusedAndKeepThem) {
    using Export = std::function<CExportResult(const std::string&)>;
    const CExportFrames frames{0, 2};
    const Export quickTime = [&](const std::string& path) {
        CQuickTimeSettings settings;
        settings.frames = frames;
        return RenderQuickTimeMovie(scene, path, settings, silent);
    };
    const Export avi = [&](const std::string& path) {
        CAviSettings settings;
        settings.frames = frames;
        return RenderAviMovie(scene, path, settings, silent);
    };
    const Export gif = [&](const std::string& path) {
        CGifSettings settings;
        settings.frames = frames;
        return RenderGifAnimation(scene, path, settings, silent);
    };
    const Export flc = [&](const std::string& path) {
        return RenderFlcMovie(scene, path, frames, silent);
    };
    const Export swf = [&](const std::string& path) {
        CSwfSettings settings;
        settings.frames = frames;
        return RenderSwfMovie(scene, path, settings, silent);
    };
    // Frame 1 of the sequence is the file; frame 0 would go beside it.
    const Export sequence = [&](const std::string& path) {
        CSequenceSettings settings;
        settings.frames = frames;
        // Frame 0's name is free and only frame 1's is taken, so the refusal has to come before
        // the first frame is written, not when the loop reaches frame 1.
        settings.frameName = [&](int i) { return i == 1 ? path : Path("sub/frame0.png"); };
        return RenderFrameSequence(scene, settings, silent);
    };
    const Export package = [&](const std::string& path) {
        CExePackageSettings settings;
        settings.playerPath = Path("player");
        settings.frames = frames;
        return RenderExePackage(scene, path, settings, silent);
    };
    // This exporter returns a bool, so its outcome is put into a CExportResult. On failure the
    // status stays at its initial value, which the loop below expects to be Failed.
    const Export frameImage = [&](const std::string& path) {
        CExportResult result;
        if (ExportFrameImage(scene, 0, scene.GetOutputSize(), path, true, 75, result.error))
            result.status = ExportStatus::Done;
        return result;
    };
    const struct {
        const char* kind;
        Export run;
        const char* output;
        const char* kept; // the file that must stay as it was
    } cases[] = {
        {"gif", gif, "title.QRV", "title.QRV"},
        {"gif through a link", gif, "link.gif", "title.QRV"},
        {"gif through another spelling", gif, "sub/../title.QRV", "title.QRV"},
        {"avi", avi, "sound.wav", "sound.wav"},
        {"quicktime", quickTime, "back.mov", "back.mov"},
        {"flc through a link", flc, "link.flc", "title.QRV"},
        {"swf", swf, "pic.png", "pic.png"},
        {"frame files", sequence, "pic.png", "pic.png"},
        {"package", package, "title.QRV", "title.QRV"},
        {"package over its player", package, "player", "player"},
        {"current frame", frameImage, "pic.png", "pic.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " -> " + c.output);
        const std::set<std::string> before = Names();
        const std::vector<uint8_t> kept = ReadFileBytes(Path(c.kept));
        const CExportResult result = c.run(Path(c.output));
        EXPECT_EQ(result.status, ExportStatus::Failed);
        // The text tells a refusal from another failure, such as a stub file of three or four
        // bytes that can't be decoded.
        EXPECT_NE(result.error.find("the project reads"), std::string::npos) << result.error;
        EXPECT_EQ(ReadFileBytes(Path(c.kept)), kept);
        // Nothing else written either: no frame file, page or temporary.
        EXPECT_EQ(Names(), before);
    }
}

} // namespace
