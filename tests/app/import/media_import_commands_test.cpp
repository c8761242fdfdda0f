// The File menu's imports on small files that ImageMagick and FFmpeg write
// here: a new project or inserted figures as each command says, and a
// damaged file that leaves the open project untouched with a message.
#include "app/import/load_part_image_dialog.h"
#include "app/import/media_import_commands.h"
#include "app/shell/main_frame.h"
#include "app_fixture.h"
#include "command_runner.h"
#include "foundation/io/data_files.h"
#include "scene/movie_track.h"
#include "scene/settings_records.h"
#include "scene/undo_manager.h"

#include <algorithm>
#include <filesystem>

namespace {

// The files every case reads, made once.
struct CMediaFiles {
    std::string gif;    // 3 frames of 8 x 6, 4 hundredths each (a frame at 25 fps)
    std::string png;    // 10 x 7
    std::string movie;  // 4 frames of 16 x 12
    std::string folder; // damaged copies go here
};

class MediaImportCommands : public CAppTest {
protected:
    static void SetUpTestSuite() {
        if (!CommandSucceeds({"convert", "-version"}) ||
            !CommandSucceeds({"ffmpeg", "-hide_banner", "-version"}))
            return;
        s_home = std::make_unique<CTempHome>();
        const std::string folder = s_home->Path();
        CMediaFiles files{folder + "/anim.gif", folder + "/still.png", folder + "/clip.avi",
                          folder};
        const bool made =
            RunCommand({"convert", "-delay", "4", "-size", "8x6", "xc:red", "xc:lime", "xc:blue",
                        files.gif})
                    .status == 0 &&
            RunCommand({"convert", "-size", "10x7", "xc:#336699", files.png}).status == 0 &&
            RunCommand({"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                        "testsrc=size=16x12:rate=5", "-frames:v", "4", "-c:v", "ffv1", "-y",
                        files.movie})
                    .status == 0;
        if (made)
            s_files = std::make_unique<CMediaFiles>(files);
    }
    static void TearDownTestSuite() {
        s_files.reset();
        s_home.reset();
    }

    void SetUp() override {
        CAppTest::SetUp();
        if (!s_files)
            GTEST_SKIP() << "ImageMagick or FFmpeg is not installed";
        frame = std::make_unique<CMainFrame>(*scene, context);
        frame->SetSaveChangesPrompt([] { return SaveChanges::Discard; });
        imports = frame->findChild<CMediaImportCommands*>();
        ASSERT_NE(imports, nullptr);
        // The part of a picture is picked in the real dialog, without its
        // modal loop.
        imports->SetPartChooser([this](const QString& path, RECT& part) {
            CLoadPartImageDlg dialog;
            if (!dialog.SetImagePath(path))
                return false;
            dialog.SetSelection(selection);
            part = dialog.GetSelectedRect();
            return true;
        });
        ASSERT_TRUE(frame->OpenDocumentFile(SampleProjectPath()));
        scene->SetCurrentFrame(2, true);
    }
    void TearDown() override {
        frame.reset();
        CAppTest::TearDown();
    }

    // The command through the menu's table; what it did shows in the scene.
    void Run(int command, const std::string& path) {
        imports->SetFileChooser([this, path](MediaImport, const QString& folder) {
            startFolder = folder;
            return QString::fromStdString(path);
        });
        ASSERT_TRUE(frame->Commands().Run(command));
    }

    // The first bytes of the file, as a copy beside it.
    static std::string Truncated(const std::string& path, size_t keep) {
        const std::string copy =
            s_files->folder + "/cut_" + std::filesystem::path(path).filename().string();
        std::vector<uint8_t> bytes = ReadFileBytes(path);
        bytes.resize(std::min(keep, bytes.size()));
        WriteFileBytes(copy, bytes);
        return copy;
    }

    static inline std::unique_ptr<CTempHome> s_home;
    static inline std::unique_ptr<CMediaFiles> s_files;
    std::unique_ptr<CMainFrame> frame;
    CMediaImportCommands* imports = nullptr;
    QRect selection{2, 1, 4, 4};
    // The folder the last file dialog started in.
    QString startFolder;
};

TEST_F(MediaImportCommands, NewProjectsReplaceTheOpenOne) {
    const struct {
        int command;
        std::string path;
        POINT canvas;
        int figures;
        int frames;
    } cases[] = {{32845, s_files->gif, {8, 6}, 3, 3},
                 {32953, s_files->movie, {16, 12}, 4, 4},
                 {32912, s_files->png, {4, 4}, 1, scene->GetDefaultFigureLength()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(frame->OpenDocumentFile(SampleProjectPath()));
        scene->SetModified(1);
        Run(c.command, c.path);
        EXPECT_TRUE(scene->GetCanvasSize() == c.canvas)
            << scene->GetCanvasSize().x << "x" << scene->GetCanvasSize().y;
        EXPECT_EQ(scene->GetObjectCount(), c.figures);
        EXPECT_EQ(scene->GetFrameCount(), c.frames);
        for (int i = 0; i < scene->GetObjectCount(); ++i)
            EXPECT_EQ(scene->GetObjectAt(i)->GetTypeName(), "Painter");
        // The import is a new, unsaved project with no history.
        EXPECT_TRUE(frame->Document().GetPathName().isEmpty());
        EXPECT_FALSE(scene->IsModified());
        EXPECT_FALSE(scene->GetUndoManager().CanUndo());
        EXPECT_EQ(GetRecentFileList().value(0), QString::fromStdString(c.path));
    }
    // Each import stays listed behind the project opened after it.
    for (const auto& c : cases)
        EXPECT_TRUE(GetRecentFileList().contains(QString::fromStdString(c.path))) << c.path;
}

TEST_F(MediaImportCommands, InsertsJoinTheOpenProjectAtTheCurrentFrame) {
    const QString project = frame->Document().GetPathName();
    const QStringList recent = GetRecentFileList();
    const POINT canvas = scene->GetCanvasSize();
    const int before = scene->GetObjectCount();

    Run(32998, s_files->movie);
    ASSERT_EQ(scene->GetObjectCount(), before + 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(scene->GetObjectAt(before + i)->GetStartFrame(), 2 + i);

    Run(32997, s_files->png);
    ASSERT_EQ(scene->GetObjectCount(), before + 5);
    const CGraph& picture = *scene->GetObjectAt(before + 4);
    EXPECT_EQ(picture.GetStartFrame(), 2);
    EXPECT_TRUE(picture.IsSelected());
    EXPECT_TRUE(scene->GetCanvasSize() == canvas);
    EXPECT_EQ(frame->Document().GetPathName(), project);
    EXPECT_TRUE(scene->IsModified());
    // The inserted picture is one undo step.
    scene->GetUndoManager().Undo();
    EXPECT_EQ(scene->GetObjectCount(), before + 4);
    EXPECT_EQ(GetRecentFileList(), recent);
}

TEST_F(MediaImportCommands, ADamagedFileLeavesTheProjectWithAMessage) {
    const std::string missing = s_files->folder + "/gone.gif";
    const struct {
        int command;
        std::string path;
    } cases[] = {{32845, Truncated(s_files->gif, 40)},    {32845, missing},
                 {32953, Truncated(s_files->movie, 300)}, {32998, Truncated(s_files->movie, 300)},
                 {32912, Truncated(s_files->png, 30)},    {32997, Truncated(s_files->png, 30)},
                 {33004, Truncated(s_files->movie, 300)}, {33004, s_files->folder + "/gone.mov"}};
    // A change the undo history holds, which a failed import keeps.
    scene->GetObjectAt(0)->SetSelected(1);
    scene->RecordObjectChange(*scene->GetObjectAt(0), 0, 0);
    scene->RecordObjectChange(*scene->GetObjectAt(0), 1, 0);
    const QString project = frame->Document().GetPathName();
    const QStringList recent = GetRecentFileList();
    const POINT canvas = scene->GetCanvasSize();
    const int figures = scene->GetObjectCount(), frames = scene->GetFrameCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        reports.entries.clear();
        Run(c.command, c.path);
        EXPECT_FALSE(reports.entries.empty());
        EXPECT_EQ(scene->GetObjectCount(), figures);
        EXPECT_EQ(scene->GetFrameCount(), frames);
        EXPECT_TRUE(scene->GetCanvasSize() == canvas);
        EXPECT_EQ(frame->Document().GetPathName(), project);
        EXPECT_TRUE(scene->GetUndoManager().CanUndo());
    }
    EXPECT_EQ(GetRecentFileList(), recent);
}

TEST_F(MediaImportCommands, QuickTimeMovieBecomesTheBackgroundOfTheOpenProject) {
    // A change the undo history holds: the movie's project forgets it.
    scene->GetObjectAt(0)->SetSelected(1);
    scene->RecordObjectChange(*scene->GetObjectAt(0), 0, 0);
    scene->RecordObjectChange(*scene->GetObjectAt(0), 1, 0);
    const QString project = frame->Document().GetPathName();
    const int figures = scene->GetObjectCount();
    std::vector<uint8_t> folder;

    // A movie that does not open leaves the remembered folder alone.
    Run(33004, Truncated(s_files->movie, 300));
    EXPECT_FALSE(LoadDataFile("MovieFilePath", folder));

    Run(33004, s_files->movie);
    EXPECT_TRUE(scene->GetCanvasSize() == (POINT{16, 12}))
        << scene->GetCanvasSize().x << "x" << scene->GetCanvasSize().y;
    EXPECT_TRUE(scene->GetOutputSize() == (POINT{16, 12}));
    EXPECT_EQ(scene->GetFrameCount(), 4);
    EXPECT_EQ(scene->GetProjectSettings()[ProjectWord::FrameRate], 5);
    EXPECT_TRUE(scene->GetMovieTrack().IsOpen());
    EXPECT_EQ(scene->GetMovieTrack().GetPath(), s_files->movie);
    // The figures and the project file stay; the change is not saved yet.
    EXPECT_EQ(scene->GetObjectCount(), figures);
    EXPECT_EQ(frame->Document().GetPathName(), project);
    EXPECT_TRUE(scene->IsModified());
    EXPECT_FALSE(scene->GetUndoManager().CanUndo());
    ASSERT_TRUE(LoadDataFile("MovieFilePath", folder));
    EXPECT_EQ(std::string(folder.begin(), folder.end()), s_files->folder + "/");
}

// Each dialog starts in its group's remembered folder. A movie's folder is
// written back once its frames are in; a picture's as soon as it is picked,
// even when it does not load; a cancelled dialog writes nothing.
TEST_F(MediaImportCommands, DialogsStartInAndRememberTheFolderOfTheirGroup) {
    const std::string start = s_files->folder + "/start";
    const std::string otherFolder = s_files->folder + "/other/";
    std::filesystem::create_directories(start);
    std::filesystem::create_directories(otherFolder);
    const std::string picked = s_files->folder + "/";
    const std::string movies = "MovieFilePath", pictures = "ImageFilePath";
    const struct {
        int command;
        std::string path;
        std::string block;
        bool remembered;
    } cases[] = {{32845, s_files->gif, movies, true},
                 {32953, s_files->movie, movies, true},
                 {32998, s_files->movie, movies, true},
                 {33004, s_files->movie, movies, true},
                 {32912, s_files->png, pictures, true},
                 {32997, s_files->png, pictures, true},
                 {32845, Truncated(s_files->gif, 40), movies, false},
                 {32953, Truncated(s_files->movie, 300), movies, false},
                 {32998, s_files->folder + "/gone.avi", movies, false},
                 {32912, Truncated(s_files->png, 30), pictures, true},
                 {32997, s_files->folder + "/gone.png", pictures, true},
                 {32845, "", movies, false},
                 {32953, "", movies, false},
                 {32912, "", pictures, false}};
    const auto block = [](const std::string& name) {
        std::vector<uint8_t> bytes;
        return LoadDataFile(name, bytes) ? std::string(bytes.begin(), bytes.end()) : "(none)";
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " " << c.path);
        ASSERT_TRUE(frame->OpenDocumentFile(SampleProjectPath()));
        // Each group starts from its own folder; the other group's stays.
        const std::string other = c.block == movies ? pictures : movies;
        ASSERT_TRUE(SaveDataFile(c.block, (start + "/").data(), start.size() + 1));
        ASSERT_TRUE(SaveDataFile(other, otherFolder.data(), otherFolder.size()));
        startFolder = QStringLiteral("(not asked)");
        Run(c.command, c.path);
        EXPECT_EQ(startFolder.toStdString(), start + "/");
        EXPECT_EQ(block(c.block), c.remembered ? picked : start + "/");
        EXPECT_EQ(block(other), otherFolder);
    }
}

TEST_F(MediaImportCommands, CancellingADialogImportsNothing) {
    const int figures = scene->GetObjectCount();
    Run(32845, "");
    Run(33004, "");
    imports->SetPartChooser([](const QString&, RECT&) { return false; });
    Run(32997, s_files->png);
    EXPECT_EQ(scene->GetObjectCount(), figures);
    EXPECT_TRUE(reports.entries.empty());
}

} // namespace
