// The export commands of the main window on the offscreen platform, with the
// scene rendering through its own off-screen renderer: the save dialogs and
// their options, the "Movie Render" progress dialog and its cancel, the
// "Export Animation" dialog's loop, the package command, and the files
// that come out.
#include "app/canvas/canvas_window.h"
#include "app/core/app_paths.h"
#include "app/core/status_bar.h"
#include "app/export/export_animation_dlg.h"
#include "app/export/export_commands.h"
#include "app/export/export_package_dialog.h"
#include "app/export/export_save_dialogs.h"
#include "app/export/render_progress_dlg.h"
#include "app/shell/main_frame.h"
#include "app_fixture.h"
#include "command_runner.h"
#include "foundation/geometry/transform.h"
#include "foundation/gl/gl_context.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/io/archive.h"
#include "foundation/io/data_files.h"
#include "foundation/raster/argb_image.h"
#include "media/exe_package.h"
#include "media/flic_file.h"
#include "media/movie_decoder.h"
#include "media/movie_formats.h"
#include "media/movie_frame_source.h"
#include "media/movie_writer.h"
#include "media/palette_frame.h"
#include "media/record_setup.h"
#include "media/wave_file.h"
#include "package_frames.h"
#include "scene/frame_renderer.h"
#include "scene/sample_project.h"

#include <GL/gl.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// SetUp writes these into the project settings, so the tests can compare exported sizes and frame
// counts with them. A test that needs another value overwrites the setting after SetUp, as the
// Flash, Stop and AVI tests do.
constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kFrames = 4;

// Keeps a picture of the widget with the test artifacts, to be looked at.
void SaveScreenshot(QWidget& widget, const char* name) {
    // mkpath also succeeds when the folder is already there, so the helper can be called any
    // number of times. The result of save is not looked at: a picture that could not be written
    // does not fail the test.
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    // A dialog that was never shown has not been given its size by its layout yet; adjustSize does
    // that, and grab then draws the widget even while it is hidden.
    widget.adjustSize();
    widget.grab().save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/") + QLatin1String(name));
}

// Runs the export commands of a main window that is never shown, with every dialog answered by a
// callback. Answer sets what the save dialog returns, Run starts a command by its id, and the
// outcome is read from LastResult, from the files in the temporary folder and from the messages
// collected in reports. The callbacks stay set until they are replaced, so one Answer can serve
// several runs.
class ExportCommandsTest : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        // The sample project comes first and the settings after it, so the small size and the four
        // frames stand whatever the builder put there.
        BuildSampleProject(*scene);
        scene->GetProjectSettings()[ProjectWord::OutputWidth] = kWidth;
        scene->GetProjectSettings()[ProjectWord::OutputHeight] = kHeight;
        scene->GetProjectSettings()[ProjectWord::FrameCount] = kFrames;
        // GTEST_SKIP returns from SetUp with frame still null. The test body is then not run, but
        // TearDown is, and resetting a null pointer does no harm.
        if (!scene->AttachWindow(nullptr, kWidth, kHeight))
            GTEST_SKIP() << "no off-screen OpenGL context";
        frame = std::make_unique<CMainFrame>(*scene, context);
    }
    void TearDown() override {
        // The window was built on the scene and context of the base fixture, so it has to go
        // before the base class tears those down.
        frame.reset();
        CAppTest::TearDown();
    }

    CExportCommands& Exports() { return frame->Exports(); }
    // The save dialogs answer path, after options set their choices.
    void Answer(const std::string& path,
                std::function<void(CExportSaveDialog&)> options = nullptr) {
        // Path and options are captured by value because the dialog asks for its answer later,
        // inside Run, when the arguments of Answer are gone.
        Exports().SetSaveDialogAnswer([path, options](CExportSaveDialog& dialog) {
            // An empty std::function tests as false; calling it would throw
            // std::bad_function_call.
            if (options)
                options(dialog);
            return QString::fromStdString(path);
        });
    }
    bool Run(int id) {
        // The actions are brought up to date with the scene before the command is run. The value
        // returned says that the command ran, not that the export succeeded: an FLC export into a
        // missing folder gives true as well, so the tests look at LastResult for the outcome.
        frame->Commands().UpdateActions();
        return frame->Commands().Run(id);
    }
    // Runs command 32868 with the real player program; fill sets the
    // dialog's controls and may close it, else OK closes it.
    void ExportPackage(const std::function<void(CExportPackageDlg&)>& fill) {
        // The variable is set just before the command and removed after it; the 1 lets it replace
        // a value already in the environment.
        setenv("QUORVANE_PLAYER", QUORVANE_PLAYER_BIN, 1);
        Exports().SetPackageDialogRunner([&](CExportPackageDlg& dialog) {
            // QDialog emits finished on accept and on reject alike. The flag keeps the helper from
            // accepting a dialog that fill has already rejected, which would turn its result into
            // Accepted.
            bool closed = false;
            QObject::connect(&dialog, &QDialog::finished, [&] { closed = true; });
            fill(dialog);
            if (!closed)
                dialog.accept();
            // The runner takes the place of exec(), so it hands back the same code, Accepted or
            // Rejected.
            return dialog.result();
        });
        // This is an EXPECT and not an ASSERT so that a failure still reaches the line that
        // removes the variable.
        EXPECT_TRUE(Run(32868));
        unsetenv("QUORVANE_PLAYER");
    }

    std::unique_ptr<CMainFrame> frame;
};

TEST_F(ExportCommandsTest, TheExportMenuOffersEveryExport) {
    // Collects the direct entries of the File menu; an entry inside a submenu would not be found.
    // The ampersand that marks the shortcut letter is part of an action's text, so the names
    // compared carry it too.
    QStringList texts;
    for (QAction* action : frame->menuBar()->actions())
        if (action->text() == QStringLiteral("&File"))
            for (QAction* item : action->menu()->actions())
                texts << item->text();
    for (const char* text :
         {"&QuickTime(mov) animation", "A&utodesk(flc) animation", "GIF(gif) animation",
          "Microsoft A&VI Or Image Frames", "&Current Frame Image"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(text))) << text;
    // As the tests below use them: 32934 is QuickTime, 32999 FLC, 32815 GIF, 32771 the animation
    // dialog, 32885 the current frame, 32847 Flash and 32868 the package.
    for (int id : {32934, 32999, 32815, 32771, 32885, 32847, 32868}) {
        frame->Commands().UpdateActions();
        EXPECT_TRUE(frame->Commands().Action(id)->isEnabled()) << id;
    }
    // Nothing can export while the project plays.
    frame->Play();
    frame->Commands().UpdateActions();
    EXPECT_FALSE(frame->Commands().Action(32934)->isEnabled());
    frame->StopPlay();
}

TEST_F(ExportCommandsTest, ProgressShowsInTheBarAndTheCaption) {
    CRenderProgressDlg progress(frame.get());
    EXPECT_EQ(progress.windowTitle(), QStringLiteral("Movie Render"));
    // The lambda plays the part of an export. Run hands it the progress interface, keeps the
    // dialog visible while it works, and passes its result back to the caller.
    const CExportResult result = progress.Run([&](IRenderProgress& report) {
        // Progress is counted in tenths of a percent. 537 reaches the bar unchanged, and the
        // caption shows 537 / 10 = 53, cut off and not rounded to 54.
        report.SetProgress(537);
        EXPECT_EQ(progress.Bar()->value(), 537);
        EXPECT_EQ(progress.windowTitle(), QStringLiteral("Render Process (53%)"));
        SaveScreenshot(progress, "export-progress.png");
        // Cancel asks the driver to stop; the dialog waits for it.
        QTimer::singleShot(0, progress.CancelButton(), &QPushButton::click);
        // The click is only queued, so it can land no earlier than the next time events are
        // served. IsCancelled has to serve them itself for the answer to be true here, and that is
        // how Cancel reaches a running export.
        EXPECT_TRUE(report.IsCancelled());
        EXPECT_TRUE(progress.isVisible());
        CExportResult cancelled;
        cancelled.status = ExportStatus::Cancelled;
        return cancelled;
    });
    EXPECT_EQ(result.status, ExportStatus::Cancelled);
    EXPECT_FALSE(progress.isVisible());
}

TEST_F(ExportCommandsTest, CancelledQuickTimeLeavesNoFileAndAFinishedOneIsComplete) {
    // The name has a capital and no extension; the export turns it into clip.mov, which is why the
    // checks below look for the lower-case name.
    const std::string path = TempPath("Clip");
    Answer(path, [](CExportSaveDialog& dialog) {
        // The cast is not checked at run time. It relies on command 32934 opening a
        // CMovieSaveFileDlg.
        static_cast<CMovieSaveFileDlg&>(dialog).SetQuality(MovieQuality::Lossless);
    });
    // The watcher gets the progress dialog of the running export. The queued click then arrives
    // when the export first serves its events, before the movie is complete.
    Exports().SetProgressWatcher([](CRenderProgressDlg& progress) {
        QTimer::singleShot(0, progress.CancelButton(), &QPushButton::click);
    });
    ASSERT_TRUE(Run(32934));
    EXPECT_EQ(Exports().LastResult().status, ExportStatus::Cancelled);
    // Searching for part of the name also finds a leftover with another extension or with
    // something added to the name, not just clip.mov.
    for (const auto& entry : fs::directory_iterator(home.Path()))
        EXPECT_EQ(entry.path().filename().string().find("clip"), std::string::npos)
            << entry.path() << ": the cancelled movie stayed";

    // Without the watcher nothing presses Cancel, and the answer set above still holds, so the
    // same export now runs to its end.
    Exports().SetProgressWatcher(nullptr);
    ASSERT_TRUE(Run(32934));
    ASSERT_EQ(Exports().LastResult().status, ExportStatus::Done) << Exports().LastResult().error;
    EXPECT_EQ(Exports().LastResult().framesWritten, kFrames);
    EXPECT_TRUE(fs::exists(TempPath("clip.mov")));
    // Neither the cancelled run nor the finished one may have put up a message.
    EXPECT_TRUE(reports.entries.empty());
}

TEST_F(ExportCommandsTest, FlcAndGifCommandsWriteTheirFiles) {
    // As with QuickTime, "Anim" becomes anim.flc: lower case, with the extension added.
    Answer(TempPath("Anim"));
    ASSERT_TRUE(Run(32999));
    ASSERT_EQ(Exports().LastResult().status, ExportStatus::Done) << Exports().LastResult().error;
    CFlicFile flic;
    ASSERT_TRUE(flic.Open(TempPath("anim.flc"), nullptr, true)) << flic.GetError();
    EXPECT_EQ(flic.FrameCount(), kFrames);
    EXPECT_EQ(flic.Width(), kWidth);

    Answer(TempPath("anim.gif"));
    ASSERT_TRUE(Run(32815));
    ASSERT_EQ(Exports().LastResult().status, ExportStatus::Done) << Exports().LastResult().error;
    const std::vector<uint8_t> gif = ReadFileBytes(TempPath("anim.gif"));
    // This has to be an ASSERT: with a shorter file the range of six bytes below would run past
    // the end of the vector.
    ASSERT_GE(gif.size(), 6u);
    EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");
}

TEST_F(ExportCommandsTest, FlashCommandWritesTheMovieAndItsPage) {
    Answer(TempPath("clip.swf"));
    ASSERT_TRUE(Run(32847));
    ASSERT_EQ(Exports().LastResult().status, ExportStatus::Done) << Exports().LastResult().error;
    EXPECT_EQ(Exports().LastResult().framesWritten, kFrames);
    const std::vector<uint8_t> swf = ReadFileBytes(TempPath("clip.swf"));
    ASSERT_GE(swf.size(), 3u);
    // "FWS" is the signature of an uncompressed Flash file; a zlib-compressed one would begin with
    // "CWS".
    EXPECT_EQ(std::string(swf.begin(), swf.begin() + 3), "FWS");
    // The page is written beside the movie with the same stem. It names the movie without a
    // folder, so the two can be moved together.
    const std::vector<uint8_t> page = ReadFileBytes(TempPath("clip.htm"));
    EXPECT_NE(std::string(page.begin(), page.end()).find("VALUE=\"clip.swf\""), std::string::npos);
}

// The Flash dialog opens on the recording settings' bit rate; its quality
// and bit rate reach the movie, as FFmpeg reads it.
TEST_F(ExportCommandsTest, FlashDialogOptionsReachTheMovie) {
    // The record setup is shared by the whole process. The checks in the block are EXPECTs, which
    // do not return early, so the old index is always put back. That happens before the exports
    // below, which get their rates from the dialog.
    CRecordSetup& setup = GetRecordSetup();
    const int32_t kept = setup.bitrateIndex;
    setup.bitrateIndex = 11;
    {
        CSwfSaveFileDlg dialog(frame.get());
        EXPECT_EQ(dialog.BitrateCombo()->currentText(), QStringLiteral("128 kbps"));
        EXPECT_EQ(dialog.BitrateCombo()->count(), 14);
        EXPECT_EQ(dialog.Quality(), 75);
    }
    setup.bitrateIndex = kept;
    // A few frames are enough for the pictures' quality; the sound ends
    // with the last one, so they last its quarter second (7 at 25 a second).
    scene->GetProjectSettings()[ProjectWord::FrameCount] = 7;
    CWaveFormat format;
    format.samplesPerSec = 22050;
    // 22050 samples a second of two bytes each, one channel. The channel count and sample width
    // are left as CWaveFormat sets them.
    format.avgBytesPerSec = 44100;
    CWaveMmioFile wave;
    ASSERT_TRUE(wave.Open(TempPath("sound.wav"), &format, WaveMode::Write));
    // 22050 / 4 gives 5512 samples, a quarter of a second. At 25 frames a second that is 6.25
    // frames, so seven are needed to cover it.
    std::vector<int16_t> samples(22050 / 4);
    // A sine that moves 0.1 radian a sample, about 351 Hz. Its peak of 8000 stays well inside the
    // range of int16_t.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(std::sin(double(i) * 0.1) * 8000);
    size_t done = 0;
    // Write counts in bytes, so the 5512 samples are given as 11024.
    ASSERT_TRUE(wave.Write(samples.data(), samples.size() * 2, done));
    // The file is closed before the scene learns its path, so the export finds it complete.
    ASSERT_TRUE(wave.Close());
    scene->SetAudioPath(TempPath("sound.wav"));

    // The bitrate text must equal an entry of the combo box, because setCurrentText on a box that
    // cannot be edited leaves the choice alone when nothing matches. The last field is the same
    // rate as ffprobe prints it, in bits a second.
    const struct {
        const char* name;
        int quality;
        const char* bitrate;
        const char* bitsPerSecond;
    } cases[] = {{"low.swf", 5, "16 kbps", "16000"},
                 {"high.swf", 100, "64 kbps", "64000"},
                 // Quality 80 and the third rate of the list.
                 {"third-rate.swf", 80, "24 kbps", "24000"}};
    for (const auto& c : cases) {
        // Capturing c by reference is enough, since the dialog asks while Run is working within
        // the same turn of the loop.
        Answer(TempPath(c.name), [&](CExportSaveDialog& dialog) {
            auto& swf = static_cast<CSwfSaveFileDlg&>(dialog);
            swf.QualityEdit()->setValue(c.quality);
            swf.BitrateCombo()->setCurrentText(QString::fromLatin1(c.bitrate));
        });
        ASSERT_TRUE(Run(32847));
        ASSERT_EQ(Exports().LastResult().status, ExportStatus::Done)
            << Exports().LastResult().error;
    }
    // The movies are read in a second loop, after all the exports, so the exports have been tested
    // even on a machine where the missing ffmpeg skips the rest.
    std::vector<uintmax_t> pictureBytes;
    for (const auto& c : cases) {
        const std::string mp3 = TempPath(std::string(c.name) + ".mp3");
        // "-c copy" takes the MP3 stream out without encoding it again. The rate read from it is
        // therefore the one the export used, and its size is that of the sound inside the movie.
        const CCommandResult copy = RunCommand(
            {"ffmpeg", "-v", "error", "-i", TempPath(c.name), "-map", "0:a", "-c", "copy", mp3});
        if (copy.status == -1)
            GTEST_SKIP() << "ffmpeg is not installed: " << copy.err;
        ASSERT_EQ(copy.status, 0) << copy.err;
        // nk=0 keeps the key names in the output, so the first case reads
        // codec_name=mp3|bit_rate=16000.
        const CCommandResult probe =
            RunCommand({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,bit_rate",
                        "-of", "compact=nk=0", mp3});
        ASSERT_EQ(probe.status, 0) << probe.err;
        EXPECT_NE(probe.out.find("codec_name=mp3|bit_rate=" + std::string(c.bitsPerSecond)),
                  std::string::npos)
            << c.name << ": " << probe.out;
        // Taking the sound off leaves the pictures and the movie's own framing. Whole files would
        // not do for the comparison, since the cases differ in bit rate as well: 16 kbps in
        // low.swf against 64 kbps in high.swf.
        pictureBytes.push_back(fs::file_size(TempPath(c.name)) - fs::file_size(mp3));
    }
    // The pictures at quality 5 take less room than at 100.
    EXPECT_LT(pictureBytes[0], pictureBytes[1]);
}

TEST_F(ExportCommandsTest, AFailedExportIsReported) {
    // The folder is never created, so the file cannot be opened for writing and the export has to
    // fail.
    Answer(TempPath("missing-folder/anim.flc"));
    ASSERT_TRUE(Run(32999));
    EXPECT_EQ(Exports().LastResult().status, ExportStatus::Failed);
    // Exactly one message is expected, and the check must stop the test, because the next line
    // reads the first entry.
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_NE(reports.entries[0].text.find("anim.flc"), std::string::npos);
}

TEST_F(ExportCommandsTest, SaveDialogsStartWhereTheLastExportWent) {
    const std::string folder = TempPath("movies");
    fs::create_directory(folder);
    Answer(folder + "/clip.flc");
    ASSERT_TRUE(Run(32999));
    // The dialog is only constructed, not run: its constructor is where the stored folder is read.
    CFLCSaveFileDlg next(frame.get());
    // absolutePath drops the slash at the end, so the stored folder text compares equal to the
    // plain path.
    EXPECT_EQ(QDir(next.directory()).absolutePath(), QString::fromStdString(folder));
    // Another command keeps its own folder.
    CMovieSaveFileDlg movie(frame.get());
    EXPECT_NE(QDir(movie.directory()).absolutePath(), QString::fromStdString(folder));
    SaveScreenshot(movie, "export-save-quicktime.png");
}

// Each save dialog reads its folder up to the first zero byte of its block
// and writes the chosen file's folder back, the frame image's with a zero
// byte after it; a cancelled dialog writes nothing.
TEST_F(ExportCommandsTest, SaveDialogsKeepTheirFolderBlocks) {
    const std::string start = TempPath("start"), chosen = TempPath("chosen");
    fs::create_directory(start);
    fs::create_directory(chosen);
    // The cases hold a maker and not a dialog because a dialog reads its folder when it is
    // constructed. Seeing a changed block takes a new dialog.
    const struct {
        std::string block;
        std::function<std::unique_ptr<CExportSaveDialog>()> make;
        bool zeroWritten;
    } cases[] = {
        {"MOVIFilePath", [this] { return std::make_unique<CMovieSaveFileDlg>(frame.get()); },
         false},
        {"SWFFilePath", [this] { return std::make_unique<CSwfSaveFileDlg>(frame.get()); }, false},
        {"FLCIFilePath", [this] { return std::make_unique<CFLCSaveFileDlg>(frame.get()); }, false},
        {"RenderFRAMEFilePath", [this] { return std::make_unique<CFrameSaveFileDlg>(frame.get()); },
         true}};
    // The bytes are turned into a string by range, so zero bytes inside or at the end are kept and
    // count in the comparisons. "(none)" stands for a block that could not be loaded.
    const auto block = [](const std::string& name) {
        std::vector<uint8_t> bytes;
        return LoadDataFile(name, bytes) ? std::string(bytes.begin(), bytes.end()) : "(none)";
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        // What follows the zero byte is not part of the folder.
        const std::string kept = start + "/" + std::string(1, '\0') + "old";
        // The block now holds the start folder, a zero byte and "old". The zero is added as a
        // string of length one because a literal would end at it.
        ASSERT_TRUE(SaveDataFile(c.block, kept.data(), kept.size()));
        std::unique_ptr<CExportSaveDialog> dialog = c.make();
        EXPECT_EQ(QDir(dialog->directory()).absolutePath().toStdString(), start);
        // An empty name is what a cancelled dialog returns. The block must stay as it was down to
        // the "old" behind the zero byte.
        EXPECT_TRUE(dialog->Ask([](CExportSaveDialog&) { return QString(); }).isEmpty());
        EXPECT_EQ(block(c.block), kept);
        // Only the folder of the chosen file is stored: ".../chosen/out" leaves ".../chosen/" in
        // the block. The longer text that was there before must be gone entirely.
        dialog->Ask([&](CExportSaveDialog&) { return QString::fromStdString(chosen + "/out"); });
        EXPECT_EQ(block(c.block),
                  chosen + "/" + (c.zeroWritten ? std::string(1, '\0') : std::string()));
        EXPECT_EQ(QDir(c.make()->directory()).absolutePath().toStdString(), chosen);
    }
}

// A folder text of seven characters: the frame image's block holds it and
// a zero byte, 8 bytes; the movie exports' blocks hold the seven alone.
TEST_F(ExportCommandsTest, AFolderOfSevenCharactersIsStoredInSevenOrEightBytes) {
    // The test does not create this folder; the dialog is expected to store its text all the same.
    const std::string folder = "/q/abc/";
    ASSERT_EQ(folder.size(), 7u);
    const struct {
        const char* block;
        std::function<std::unique_ptr<CExportSaveDialog>()> make;
        size_t bytes;
    } cases[] = {
        {"MOVIFilePath", [this] { return std::make_unique<CMovieSaveFileDlg>(frame.get()); }, 7},
        {"SWFFilePath", [this] { return std::make_unique<CSwfSaveFileDlg>(frame.get()); }, 7},
        {"FLCIFilePath", [this] { return std::make_unique<CFLCSaveFileDlg>(frame.get()); }, 7},
        {"RenderFRAMEFilePath", [this] { return std::make_unique<CFrameSaveFileDlg>(frame.get()); },
         8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        // The temporary dialog lives until the end of the full statement, so it is still there
        // while Ask runs and writes the block.
        c.make()->Ask([&](CExportSaveDialog&) { return QString::fromStdString(folder + "out"); });
        std::vector<uint8_t> stored;
        ASSERT_TRUE(LoadDataFile(c.block, stored));
        // The size is checked first so that the seven bytes taken below, and the eighth, are known
        // to exist.
        ASSERT_EQ(stored.size(), c.bytes);
        EXPECT_EQ(std::string(stored.begin(), stored.begin() + 7), folder);
        if (c.bytes == 8) {
            EXPECT_EQ(stored[7], 0);
        }
    }
}

// Each movie export's save dialog is the one of its row in the format
// table the command-line renderer reads: its title, filter, extension and
// the row whose writer the export runs; no row with a dialog goes without.
TEST_F(ExportCommandsTest, MovieSaveDialogsComeFromTheFormatTable) {
    // The key is the row's name in the format table, and also the default suffix expected of the
    // dialog.
    const std::map<std::string, std::function<std::unique_ptr<CExportSaveDialog>()>> dialogs = {
        {"mov", [this] { return std::make_unique<CMovieSaveFileDlg>(frame.get()); }},
        {"flc", [this] { return std::make_unique<CFLCSaveFileDlg>(frame.get()); }},
        {"gif", [this] { return std::make_unique<CGifSaveFileDlg>(frame.get()); }},
        {"swf", [this] { return std::make_unique<CSwfSaveFileDlg>(frame.get()); }},
    };
    size_t withDialog = 0;
    for (const CMovieFormat& format : MovieFormats()) {
        // A row without a save title has no save dialog and is not counted.
        if (format.saveTitle.empty())
            continue;
        ++withDialog;
        const std::string name(format.name);
        SCOPED_TRACE(name);
        // A row that has a title but no entry above stops the test here, before at() would throw.
        ASSERT_TRUE(dialogs.count(name));
        const std::unique_ptr<CExportSaveDialog> dialog = dialogs.at(name)();
        // The addresses are compared, so the dialog has to refer to the row in the table itself
        // and not to a copy that could come to differ from it.
        EXPECT_EQ(dialog->Format(), &format);
        ASSERT_NE(format.render, nullptr);
        EXPECT_EQ(dialog->windowTitle().toStdString(), format.saveTitle);
        // Qt separates the filters of a file dialog with ";;", so joining the list gives back the
        // single text kept in the table.
        EXPECT_EQ(dialog->nameFilters().join(QStringLiteral(";;")).toStdString(),
                  format.saveFilter);
        EXPECT_EQ(dialog->defaultSuffix().toStdString(), name);
    }
    // The loop has shown that each row with a title has a dialog in the map. Equal counts show the
    // other direction, that no dialog in the map is without its row.
    EXPECT_EQ(withDialog, dialogs.size());
}

TEST_F(ExportCommandsTest, TheFrameDialogShowsTheOptionsOfTheChosenType) {
    CFrameSaveFileDlg dialog(frame.get());
    const QStringList filters = dialog.nameFilters();
    // The cases below pick filters by position, so a filter added or moved has to be followed
    // there: 0 is BMP, 1 is JPG and 3 is GIF.
    ASSERT_EQ(filters.size(), 5);
    struct CCase {
        int filter;
        bool trueColour;
        bool quality;
        QString suffix;
    };
    // JPG offers the quality and no true colour box, BMP the reverse, and GIF neither. Going
    // through the three in turn also shows that the options of the type before are hidden again.
    for (const CCase& c : {CCase{1, false, true, QStringLiteral("JPG")},
                           CCase{0, true, false, QStringLiteral("BMP")},
                           CCase{3, false, false, QStringLiteral("GIF")}}) {
        dialog.selectNameFilter(filters[c.filter]);
        // selectNameFilter changes the choice without the signal that a user's pick sends, so the
        // signal is emitted by hand to make the dialog switch its options.
        emit dialog.filterSelected(filters[c.filter]);
        // The dialog is never shown, so isVisible would be false for each control. isVisibleTo
        // tells whether the control would show if the dialog did.
        EXPECT_EQ(dialog.TrueColourBox()->isVisibleTo(&dialog), c.trueColour) << c.filter;
        EXPECT_EQ(dialog.QualityEdit()->isVisibleTo(&dialog), c.quality) << c.filter;
        EXPECT_EQ(dialog.QualityLabel()->isVisibleTo(&dialog), c.quality) << c.filter;
        EXPECT_EQ(dialog.defaultSuffix(), c.suffix);
    }
    // The loop ended on GIF, which has no options to show; JPG is chosen again for the picture.
    dialog.selectNameFilter(filters[1]);
    emit dialog.filterSelected(filters[1]);
    SaveScreenshot(dialog, "export-save-frame.png");
}

TEST_F(ExportCommandsTest, MovieDialogsAskBeforeReplacingTheFileTheExportWrites) {
    // The QuickTime and FLC exports write the chosen name in lower case
    // with their extension: the file that would go is that one.
    const std::string folder = TempPath("replace");
    fs::create_directory(folder);
    for (const char* name : {"movie.mov", "a.mo.mov", "anim.flc"})
        WriteFileBytes(folder + "/" + name, {1, 2, 3});
    struct CCase {
        bool flc;
        const char* typed;
        QMessageBox::StandardButton answer;
        int questions;
        bool accepted;
    };
    // "MOVIE.MOV" is written as movie.mov, which exists, so one question comes. "a.mo" does not
    // end in the export's extension and becomes a.mo.mov, which exists too. "fresh.MOV" becomes
    // fresh.mov, which does not, so the dialog closes without asking and its No is never used.
    const CCase cases[] = {
        {false, "MOVIE.MOV", QMessageBox::No, 1, false},
        {false, "MOVIE.MOV", QMessageBox::Yes, 1, true},
        {false, "a.mo", QMessageBox::No, 1, false},
        {false, "fresh.MOV", QMessageBox::No, 0, true},
        {true, "Anim", QMessageBox::No, 1, false},
        {true, "ANIM.FLC", QMessageBox::Yes, 1, true},
    };
    for (const CCase& c : cases) {
        std::unique_ptr<CExportSaveDialog> dialog;
        if (c.flc)
            dialog = std::make_unique<CFLCSaveFileDlg>(frame.get());
        else
            dialog = std::make_unique<CMovieSaveFileDlg>(frame.get());
        dialog->setDirectory(QString::fromStdString(folder));
        dialog->selectFile(QString::fromLatin1(c.typed));
        int questions = 0;
        // The question box blocks accept() in an event loop of its own. The timer fires inside
        // that loop and presses the button, which the test itself could not do.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            // The timer may fire when no message box is open; the cast then gives null and that
            // turn is passed over.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            ++questions;
            box->button(c.answer)->click();
        });
        // An interval of zero fires whenever the event loop is idle. The call below goes through
        // QDialog because QFileDialog declares accept protected; as it is virtual, the save
        // dialog's own version still runs.
        answer.start(0);
        // What the Save button does.
        static_cast<QDialog&>(*dialog).accept();
        answer.stop();
        EXPECT_EQ(questions, c.questions) << c.typed;
        EXPECT_EQ(dialog->result() == QDialog::Accepted, c.accepted) << c.typed;
    }
    // Nothing was written over.
    EXPECT_EQ(ReadFileBytes(folder + "/movie.mov"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(ExportCommandsTest, CurrentFrameIsAPaletteOrTrueColourBitmap) {
    // Bits per pixel at offset 28 of a BMP.
    const auto depth = [](const std::string& path) {
        const std::vector<uint8_t> bytes = ReadFileBytes(path);
        return bytes.size() > 29 ? bytes[28] | bytes[29] << 8 : -1;
    };
    // No option is set here, so the palette picture of 8 bits is what the dialog gives as it
    // opens.
    Answer(TempPath("palette.bmp"));
    ASSERT_TRUE(Run(32885));
    EXPECT_EQ(depth(TempPath("palette.bmp")), 8);
    Answer(TempPath("true.bmp"), [](CExportSaveDialog& dialog) {
        static_cast<CFrameSaveFileDlg&>(dialog).TrueColourBox()->setChecked(true);
    });
    ASSERT_TRUE(Run(32885));
    EXPECT_EQ(depth(TempPath("true.bmp")), 24);
    // A name of no image type writes nothing.
    Answer(TempPath("frame.xyz"));
    // The command still counts as run, and no message is expected either.
    ASSERT_TRUE(Run(32885));
    EXPECT_FALSE(fs::exists(TempPath("frame.xyz")));
    EXPECT_TRUE(reports.entries.empty());
}

TEST_F(ExportCommandsTest, ExportAnimationWritesTheNumberedFramesOfItsRange) {
    Exports().SetAnimationDialogRunner([this](CExportAnimationDlg& dialog) {
        SaveScreenshot(dialog, "export-animation.png");
        // The scene is marked as exporting for as long as the dialog is open, not just during a
        // render, and the mark is gone once the command returns.
        EXPECT_TRUE(scene->IsExporting());
        dialog.SetFormat(CExportAnimationDlg::Format::Jpeg);
        // The end frame is not part of the range: 1 to 3 gives shot1.jpg and shot2.jpg, and
        // neither shot0.jpg nor shot3.jpg.
        dialog.StartEdit()->setValue(1);
        dialog.EndEdit()->setValue(3);
        QString filter;
        dialog.SetChooseFile([&](const QString& offered) {
            filter = offered;
            return QString::fromStdString(TempPath("shot.jpg"));
        });
        // OnRender returns only after its loop has ended, so the state checked below is that of a
        // finished render: the button reads Render again and the frame field shows 2, the last
        // frame rendered.
        dialog.OnRender();
        EXPECT_TRUE(filter.startsWith(QStringLiteral("Files(*.JPG)")));
        EXPECT_FALSE(dialog.IsRendering());
        EXPECT_EQ(dialog.RenderButton()->text(), QStringLiteral("Render"));
        EXPECT_EQ(dialog.FrameEdit()->text(), QStringLiteral("2"));
    });
    ASSERT_TRUE(Run(32771));
    EXPECT_FALSE(scene->IsExporting());
    EXPECT_TRUE(fs::exists(TempPath("shot1.jpg")));
    EXPECT_TRUE(fs::exists(TempPath("shot2.jpg")));
    EXPECT_FALSE(fs::exists(TempPath("shot0.jpg")));
    EXPECT_FALSE(fs::exists(TempPath("shot3.jpg")));
    // The format is kept for the next time.
    QSettings profile(ProfilePath(), QSettings::IniFormat);
    // The Jpeg choice is stored in the profile as the number 3.
    EXPECT_EQ(profile.value(QStringLiteral("Video Render/Format")).toInt(), 3);
}

// Each choice offers its own files, named in capitals; the file chosen, in
// either case, says what is written: frames of an image type the dialog
// offers, the AVI movie, or nothing for a type it does not offer.
// ImageMagick and ffprobe judge what the files hold.
TEST_F(ExportCommandsTest, ExportAnimationWritesWhatTheChosenFilesExtensionNames) {
    using Format = CExportAnimationDlg::Format;
    // With this format identify prints nothing but the name of the image type, such as JPEG.
    const std::vector<std::string> identify{"identify", "-format", "%m"};
    // nw=1 and nk=1 leave out the section lines and the key, so ffprobe prints the container's
    // name alone.
    const std::vector<std::string> probe{
        "ffprobe",          "-v", "error", "-show_entries", "format=format_name", "-of",
        "default=nw=1:nk=1"};
    // The choice in the dialog decides which filter is offered, and the extension of the file
    // decides the rest. Frames 1 and 2 get their number before the extension, whose case is kept:
    // caps.JPG gives caps1.JPG and caps2.JPG. A movie is one file under the name chosen, without a
    // number.
    const struct {
        Format choice;
        const char* filter;
        const char* chosen;
        std::set<std::string> written;
        // The reader and what it must call each file written.
        const std::vector<std::string>* judge;
        const char* kind;
    } cases[] = {
        {Format::Jpeg,
         "Files(*.JPG) (*.JPG *.jpg)",
         "caps.JPG",
         {"caps1.JPG", "caps2.JPG"},
         &identify,
         "JPEG"},
        {Format::Bmp,
         "Files(*.BMP) (*.BMP *.bmp)",
         "other.tga",
         {"other1.tga", "other2.tga"},
         &identify,
         "TGA"},
        {Format::Tga, "Files(*.TGA) (*.TGA *.tga)", "clip.AVI", {"clip.AVI"}, &probe, "avi"},
        {Format::Avi, "Files(*.AVI) (*.AVI *.avi)", "still.png", {}, nullptr, ""},
        {Format::Avi, "Files(*.AVI) (*.AVI *.avi)", "still.gif", {}, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        QString offered;
        Exports().SetAnimationDialogRunner([&](CExportAnimationDlg& dialog) {
            dialog.SetFormat(c.choice);
            dialog.StartEdit()->setValue(1);
            dialog.EndEdit()->setValue(3);
            dialog.SetChooseFile([&](const QString& filter) {
                offered = filter;
                return QString::fromStdString(TempPath(c.chosen));
            });
            dialog.OnRender();
        });
        ASSERT_TRUE(Run(32771));
        EXPECT_EQ(offered.toStdString(), c.filter);
        // The files are found by how their names begin. The stems of the cases that write
        // something all differ, so files left by an earlier case do not count in a later one.
        const std::string stem = fs::path(c.chosen).stem().string();
        std::set<std::string> written;
        for (const auto& entry : fs::directory_iterator(TempPath("")))
            if (entry.path().filename().string().rfind(stem, 0) == 0)
                written.insert(entry.path().filename().string());
        EXPECT_EQ(written, c.written);
        for (const std::string& name : c.written) {
            // The judge is null only in the cases that write nothing, and those never enter this
            // loop.
            std::vector<std::string> command = *c.judge;
            command.push_back(TempPath(name));
            const CCommandResult judged = RunCommand(command);
            if (judged.status == -1)
                GTEST_SKIP() << command[0] << " is not installed: " << judged.err;
            ASSERT_EQ(judged.status, 0) << name << ": " << judged.err;
            // Drops the newlines at the end: "avi\n" is cut to its first three characters. For
            // empty output find_last_not_of returns npos, and adding 1 wraps to 0, which gives an
            // empty text.
            EXPECT_EQ(judged.out.substr(0, judged.out.find_last_not_of('\n') + 1), c.kind) << name;
        }
    }
}

// The dialog asks about the name chosen, the frames go to names made from
// it: frame files already there are replaced only when the user agrees.
TEST_F(ExportCommandsTest, ExportAnimationAsksBeforeReplacingFrameFiles) {
    const std::vector<uint8_t> old{'o', 'l', 'd'};
    // Only the second of the two frames exists beforehand, so the question has to come from
    // looking at the whole range and not just its first file.
    WriteFileBytes(TempPath("shot2.jpg"), old);
    // Cancel has to come first: it needs the old file still in place, and the Ok case then
    // replaces it.
    const struct {
        ReportAnswer answer;
        bool replaced;
    } cases[] = {{ReportAnswer::Cancel, false}, {ReportAnswer::Ok, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replaced ? "replace" : "keep");
        // Messages pile up over the test, so the list is emptied to count one question for each
        // case.
        reports.entries.clear();
        reports.answer = c.answer;
        Exports().SetAnimationDialogRunner([this](CExportAnimationDlg& dialog) {
            dialog.SetFormat(CExportAnimationDlg::Format::Jpeg);
            dialog.StartEdit()->setValue(1);
            dialog.EndEdit()->setValue(3);
            dialog.SetChooseFile(
                [&](const QString&) { return QString::fromStdString(TempPath("shot.jpg")); });
            dialog.OnRender();
            EXPECT_FALSE(dialog.IsRendering());
        });
        ASSERT_TRUE(Run(32771));
        ASSERT_EQ(reports.entries.size(), 1u);
        EXPECT_EQ(reports.entries[0].kind, ReportKind::Question);
        EXPECT_NE(reports.entries[0].text.find("shot2.jpg"), std::string::npos);
        EXPECT_EQ(ReadFileBytes(TempPath("shot2.jpg")) != old, c.replaced);
        // After Cancel even shot1.jpg is missing, though nothing stood in its way: the question
        // comes before the first frame is written.
        EXPECT_EQ(fs::exists(TempPath("shot1.jpg")), c.replaced);
    }
}

// Every export leaves the status bar as it found it: no progress bar and the
// message pane's text back, also when the range chosen renders nothing.
TEST_F(ExportCommandsTest, ExportsLeaveTheStatusBarsMessageAsTheyFoundIt) {
    const auto animation = [this](CExportAnimationDlg::Format format, const char* name, int start,
                                  int end) {
        // The values are captured by copy because the runner stays set in the export commands
        // after this function has returned.
        Exports().SetAnimationDialogRunner([=, this](CExportAnimationDlg& dialog) {
            dialog.SetFormat(format);
            dialog.StartEdit()->setValue(start);
            dialog.EndEdit()->setValue(end);
            dialog.SetChooseFile(
                [this, name](const QString&) { return QString::fromStdString(TempPath(name)); });
            dialog.OnRender();
        });
        return Run(32771);
    };
    struct Case {
        const char* name;
        std::function<bool()> run;
    };
    // The range 2 to 2 holds no frame, as the end is not included, while 0 to 4 covers all four
    // frames of the project.
    const Case cases[] = {
        {"gif",
         [&] {
             Answer(TempPath("anim.gif"));
             return Run(32815);
         }},
        {"jpeg frames",
         [&] { return animation(CExportAnimationDlg::Format::Jpeg, "s.jpg", 1, 3); }},
        {"bmp frames of an empty range",
         [&] { return animation(CExportAnimationDlg::Format::Bmp, "e.bmp", 2, 2); }},
        {"avi", [&] { return animation(CExportAnimationDlg::Format::Avi, "m.avi", 0, 4); }},
    };
    const QString readout = QStringLiteral("X:30 Y:115 W:106 H:105");
    CCanvasStatusBar& bar = *frame->StatusBar();
    for (const Case& c : cases) {
        // The text is set anew before each case, so a case cannot pass or fail because of what the
        // one before left in the bar.
        bar.SetStatusText(readout);
        ASSERT_TRUE(c.run()) << c.name;
        EXPECT_EQ(bar.StatusText().toStdString(), readout.toStdString()) << c.name;
        // The main window is not shown in this fixture, so visibility is asked relative to the
        // bar.
        EXPECT_FALSE(bar.Progress()->isVisibleTo(&bar)) << c.name;
        EXPECT_TRUE(bar.Pane(0)->isVisibleTo(&bar)) << c.name;
    }
}

TEST_F(ExportCommandsTest, StopEndsTheRenderAndExitWaitsForIt) {
    // Ten frames leave plenty to render after the stop, so a loop that ran on would leave f1.bmp
    // behind.
    scene->GetProjectSettings()[ProjectWord::FrameCount] = 10;
    Exports().SetAnimationDialogRunner([this](CExportAnimationDlg& dialog) {
        dialog.SetFormat(CExportAnimationDlg::Format::Bmp);
        dialog.SetChooseFile(
            [this](const QString&) { return QString::fromStdString(TempPath("f.bmp")); });
        // During the first frame: Exit does nothing, Stop ends the loop.
        QTimer::singleShot(0, &dialog, [&dialog] {
            // This runs from the events that the render loop serves inside OnRender. The same
            // button starts and stops the render, and its text tells which it will do.
            EXPECT_TRUE(dialog.IsRendering());
            EXPECT_EQ(dialog.RenderButton()->text(), QStringLiteral("Stop"));
            dialog.ExitButton()->click();
            EXPECT_TRUE(dialog.IsRendering());
            dialog.RenderButton()->click();
        });
        dialog.OnRender();
        EXPECT_FALSE(dialog.IsRendering());
    });
    ASSERT_TRUE(Run(32771));
    // The frame in work when Stop is pressed is still written, and the next one is not begun.
    EXPECT_TRUE(fs::exists(TempPath("f0.bmp")));
    EXPECT_FALSE(fs::exists(TempPath("f1.bmp")));
}

// An export, finished or stopped, leaves the project as it found it: the
// figures at the current frame, not at the last frame rendered, and the
// document no more modified than before.
TEST_F(ExportCommandsTest, ExportsLeaveTheFiguresAtTheCurrentFrameAndTheDocumentUnchanged) {
    // Serializes the whole project to memory, so comparing two results shows any change in what a
    // project file stores. The check inside is an EXPECT because an ASSERT can only be used in a
    // function that returns void.
    const auto project = [this] {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        std::string error;
        EXPECT_TRUE(scene->SerializeProject(ar, error)) << error;
        return file.Detach();
    };
    const auto bmpSequence = [this](const char* name, bool stop) {
        Exports().SetAnimationDialogRunner([this, name, stop](CExportAnimationDlg& dialog) {
            dialog.SetFormat(CExportAnimationDlg::Format::Bmp);
            dialog.SetChooseFile(
                [this, name](const QString&) { return QString::fromStdString(TempPath(name)); });
            // The click is queued before OnRender is called and lands during the render, which
            // ends the sequence early.
            if (stop)
                QTimer::singleShot(0, &dialog, [&dialog] { dialog.RenderButton()->click(); });
            dialog.OnRender();
        });
        return Run(32771);
    };
    struct Case {
        const char* name;
        std::function<bool()> run;
    };
    const Case cases[] = {
        {"gif",
         [&] {
             Answer(TempPath("anim.gif"));
             return Run(32815);
         }},
        {"bmp sequence", [&] { return bmpSequence("all.bmp", false); }},
        {"bmp sequence stopped", [&] { return bmpSequence("part.bmp", true); }},
    };
    for (const Case& c : cases) {
        // Frame 1 is neither the first nor the last of the four, so an export that left the scene
        // at either end would be noticed. The modified flag is cleared after the move, so what the
        // move does to the flag does not count.
        scene->SetCurrentFrame(1, true);
        scene->SetModified(0);
        const std::vector<uint8_t> before = project();
        ASSERT_TRUE(c.run()) << c.name;
        EXPECT_EQ(scene->GetCurrentFrame(), 1) << c.name;
        // The equality is tested inside EXPECT_TRUE, so a failure names the case and does not
        // print the project's bytes.
        EXPECT_TRUE(project() == before) << c.name;
        EXPECT_FALSE(scene->IsModified()) << c.name;
    }
}

TEST_F(ExportCommandsTest, PackagePlaysTheFramesRendered) {
    const std::string package = TempPath("show");
    ExportPackage([&](CExportPackageDlg& dialog) {
        // The window takes the animation's size, without a message.
        for (QRadioButton* radio : dialog.findChildren<QRadioButton*>())
            if (radio->text() == QLatin1String("Default Dimensions"))
                radio->click();
        // The path has no extension, and the package is written and later started under exactly
        // this name.
        dialog.ExeEdit()->setText(QString::fromStdString(package));
    });
    ASSERT_EQ(frame->Exports().LastResult().status, ExportStatus::Done)
        << frame->Exports().LastResult().error;
    EXPECT_TRUE(reports.entries.empty());
    for (const int k : {0, 1}) {
        const std::string png = TempPath("frame" + std::to_string(k) + ".png");
        // The package is itself a program: it is started with the number of a frame and writes
        // that frame to a PNG file.
        const CCommandResult run = RunCommand({package, "--dump-frame", std::to_string(k), png});
        ASSERT_EQ(run.status, 0) << run.err;
        CImageFileReader reader;
        int x = 0, y = 0, w = 0, h = 0;
        ASSERT_TRUE(reader.Open(png) && reader.GetInfo(x, y, w, h)) << png;
        // The size has to match before the pixels are compared, since both pictures are laid out
        // by these numbers.
        ASSERT_EQ(w, kWidth);
        ASSERT_EQ(h, kHeight);
        CArgbImage dumped(RECT{0, 0, w, h});
        ASSERT_TRUE(reader.ReadPixels(dumped.Pixels(), w, h));
        // The expected picture is rendered anew from the scene and passed through
        // PackagedFrameColours, so the comparison is with those colours and not with the raw
        // render.
        CArgbImage rendered(RECT{0, 0, kWidth, kHeight});
        ASSERT_TRUE(scene->GetFrameRenderer()->RenderFrame(k, rendered));
        EXPECT_TRUE(dumped.ComparePixels(PackagedFrameColours(rendered))) << "frame " << k;
    }
}

TEST_F(ExportCommandsTest, PackageHoldsTheStyleAndSoundOnlyWhenChosen) {
    const std::string sound = TempPath("take.mp3");
    // Ten bytes are enough, as nothing here plays the sound: the package has to give them back
    // unchanged and mark them as not being a wave file.
    WriteFileBytes(sound, {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0});
    fs::create_directories(CExportPackageDlg::StyleFolder());
    WriteGif(CExportPackageDlg::StyleFolder() + "style.gif", 16, 12);
    // A fatal failure inside a called function returns from that function only, so the test has to
    // ask for it to stop here.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // Row 1 of the style list is the style written above and row 0 is no style. An empty sound
    // path leaves the sound out.
    const struct {
        int style;
        std::string sound;
        bool background;
    } cases[] = {{1, sound, true}, {0, "", false}};
    for (const auto& c : cases) {
        const std::string package = TempPath("show" + std::to_string(c.style));
        ExportPackage([&](CExportPackageDlg& dialog) {
            dialog.StyleList()->setCurrentRow(c.style);
            dialog.SoundEdit()->setText(QString::fromStdString(c.sound));
            dialog.MessageEdit()->setText(QStringLiteral("Hi"));
            dialog.ExeEdit()->setText(QString::fromStdString(package));
        });
        ASSERT_EQ(frame->Exports().LastResult().status, ExportStatus::Done)
            << frame->Exports().LastResult().error;
        std::vector<CPackageEntry> entries;
        std::string error;
        // ReadPackage takes the entries out of the finished program, and LoadAnimationPackage
        // turns them into the fields checked below.
        ASSERT_TRUE(ReadPackage(package, entries, error)) << error;
        CAnimationPackage read;
        ASSERT_TRUE(LoadAnimationPackage(entries, read, error)) << error;
        EXPECT_EQ(read.attrib.hasBackground, c.background ? 1 : 0) << c.style;
        EXPECT_EQ(read.background.image != nullptr, c.background) << c.style;
        EXPECT_EQ(read.attrib.hasSound, c.sound.empty() ? 0 : 1) << c.style;
        EXPECT_EQ(read.attrib.message, "Hi");
        if (!c.sound.empty()) {
            EXPECT_EQ(read.attrib.soundIsWave, 0);
            EXPECT_EQ(read.sound, ReadFileBytes(sound));
        }
        // The package has to start and draw a frame in both cases, with the style and sound and
        // without them.
        const CCommandResult run =
            RunCommand({package, "--dump-frame", "0", TempPath("styled.png")});
        EXPECT_EQ(run.status, 0) << run.err;
    }
}

// The package's options come first, before any frame is rendered: a
// cancelled dialog renders nothing; after OK the frames render under the
// progress dialog, whose Cancel writes nothing either.
TEST_F(ExportCommandsTest, PackageAsksItsOptionsBeforeRenderingAndCancelsAtEither) {
    int progressShown = 0;
    // The watcher counts the progress dialogs and cancels each one. A count of zero therefore
    // means that no rendering was begun.
    Exports().SetProgressWatcher([&](CRenderProgressDlg& progress) {
        ++progressShown;
        QTimer::singleShot(0, progress.CancelButton(), &QPushButton::click);
    });
    for (const bool cancelOptions : {true, false}) {
        SCOPED_TRACE(cancelOptions ? "options cancelled" : "rendering cancelled");
        progressShown = 0;
        const std::string package = TempPath("show");
        ExportPackage([&](CExportPackageDlg& dialog) {
            // The options are filled in while this runs, so a progress dialog counted by now would
            // mean that the frames were rendered first.
            EXPECT_EQ(progressShown, 0) << "rendered before the options";
            EXPECT_TRUE(dialog.SizeText().endsWith(QStringLiteral(" KB and the animation")))
                << dialog.SizeText().toStdString();
            dialog.ExeEdit()->setText(QString::fromStdString(package));
            if (!cancelOptions)
                SaveScreenshot(dialog, "export-package-options.png");
            // Rejecting closes the dialog, and ExportPackage then leaves it alone instead of
            // accepting it.
            if (cancelOptions)
                dialog.reject();
        });
        // Cancelled options never reach the progress dialog. After OK it appears once, and its
        // Cancel ends the export.
        EXPECT_EQ(progressShown, cancelOptions ? 0 : 1);
        if (!cancelOptions) {
            EXPECT_EQ(Exports().LastResult().status, ExportStatus::Cancelled);
        }
        EXPECT_FALSE(fs::exists(package));
        EXPECT_TRUE(reports.entries.empty());
    }
}

TEST_F(ExportCommandsTest, AviFromTheDialogHasItsWidthRoundedUp) {
    // 62 is already even and still comes out as 64, so rounding to an even width would not be
    // enough to pass.
    scene->GetProjectSettings()[ProjectWord::OutputWidth] = 62;
    Exports().SetAnimationDialogRunner([this](CExportAnimationDlg& dialog) {
        dialog.SetFormat(CExportAnimationDlg::Format::Avi);
        EXPECT_TRUE(dialog.CodecBox()->isEnabled());
        EXPECT_GT(dialog.CodecBox()->count(), 0);
        dialog.SetChooseFile(
            [this](const QString&) { return QString::fromStdString(TempPath("movie.avi")); });
        dialog.OnRender();
    });
    ASSERT_TRUE(Run(32771));
    EXPECT_TRUE(reports.entries.empty());
    CMovieDecoder movie;
    ASSERT_TRUE(movie.Open(TempPath("movie.avi"))) << movie.GetError();
    EXPECT_EQ(movie.Width(), 64);
    // The range is left as the dialog opens it, and that covers all the project's frames.
    EXPECT_EQ(movie.FrameCount(), kFrames);
}

TEST_F(ExportCommandsTest, ExportAnimationKeepsTheAviCodecForTheNextTime) {
    // Constructs a fresh dialog and reads the codec it starts with, as the next use of the command
    // would find it.
    const auto codecOfNextDialog = [this] {
        CExportAnimationDlg dialog(*scene, frame.get());
        return dialog.CodecBox()->currentData().toString().toStdString();
    };
    EXPECT_EQ(codecOfNextDialog(), "mjpeg");
    for (const CAviCodec& codec : AvailableAviCodecs()) {
        {
            // The inner block destroys the dialog before the next one is made. Nothing is rendered
            // or accepted: changing the choice is enough for it to be kept.
            CExportAnimationDlg dialog(*scene, frame.get());
            QComboBox* box = dialog.CodecBox();
            // findData gives -1 for an id that is not in the list, and that would clear the
            // choice, so the box has to offer every codec available.
            box->setCurrentIndex(box->findData(QString::fromStdString(codec.id)));
        }
        EXPECT_EQ(codecOfNextDialog(), codec.id);
    }
    // A codec this FFmpeg lacks gives the default again.
    QSettings(ProfilePath(), QSettings::IniFormat)
        .setValue(QStringLiteral("Video Render/Codec"), QStringLiteral("cinepak"));
    // The temporary QSettings above is destroyed at the end of its statement, which writes the
    // value out before this dialog reads the profile.
    EXPECT_EQ(codecOfNextDialog(), "mjpeg");
}

// The export from the shown window: the frames render off screen beside the
// canvas's own context, and the canvas draws on afterwards.
class GlExport : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        frame = std::make_unique<CMainFrame>(*scene, context);
        frame->resize(900, 700);
        // The document is opened first and the size and frame count are set after it, since
        // opening brings in the settings stored with the project.
        ASSERT_TRUE(frame->OpenDocumentFile(SampleProjectPath()));
        scene->GetProjectSettings()[ProjectWord::OutputWidth] = 80;
        scene->GetProjectSettings()[ProjectWord::OutputHeight] = 60;
        scene->GetProjectSettings()[ProjectWord::FrameCount] = 2;
        frame->show();
        // The canvas gets its OpenGL context only in a window that is really shown. The wait
        // afterwards serves events, so the canvas can attach before it is asked.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        QTest::qWait(50);
        // A missing context is a failure here, while the other fixture skips its tests.
        ASSERT_TRUE(frame->Canvas()->IsAttached()) << "no OpenGL context for the canvas";
    }
    void TearDown() override {
        frame.reset();
        CAppTest::TearDown();
    }
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(GlExport, FramesMatchTheOutputFrameAndTheCanvasDrawsOn) {
    const CArgbImage* current = frame->Canvas()->RenderOutputFrame();
    ASSERT_NE(current, nullptr);
    // The picture is copied at once, so nothing drawn later, by the export or by the canvas, can
    // change what the file is compared with.
    const CArgbImage expected = *current;
    frame->Exports().SetSaveDialogAnswer(
        [this](CExportSaveDialog&) { return QString::fromStdString(TempPath("window.flc")); });
    // The canvas repaints while the export serves its events.
    frame->Exports().SetProgressWatcher([this](CRenderProgressDlg&) { frame->Canvas()->update(); });
    frame->Commands().UpdateActions();
    ASSERT_TRUE(frame->Commands().Run(32999));
    ASSERT_EQ(frame->Exports().LastResult().status, ExportStatus::Done)
        << frame->Exports().LastResult().error;
    CFlicFile flic;
    ASSERT_TRUE(flic.Open(TempPath("window.flc"), nullptr, true)) << flic.GetError();
    // The size is that of the project settings in SetUp, and the 80 given to GetFrame below is the
    // length of a row in pixels.
    CArgbImage first(RECT{0, 0, 80, 60});
    ASSERT_TRUE(flic.GetFrame(0, first.Pixels(), 80)) << flic.GetError();
    // The exclusive or leaves the bits that differ, and the mask drops the alpha byte, which an
    // FLC file does not hold. Frame 0 of the file is compared, so the scene must stand at frame 0
    // when the expected picture is taken. An FLC has 256 colours at most, so an exact match also
    // needs a picture that keeps within them.
    int differing = 0;
    for (size_t i = 0; i < first.PixelCount(); ++i)
        differing += ((first.Pixels()[i] ^ expected.Pixels()[i]) & 0xFFFFFF) != 0;
    EXPECT_EQ(differing, 0);

    frame->Canvas()->update();
    QTest::qWait(30);
    const QImage canvas = frame->Canvas()->grabFramebuffer();
    ASSERT_FALSE(canvas.isNull());
    // A pixel of 0 is transparent black, what an empty framebuffer would give; the middle of the
    // canvas has to hold something drawn.
    EXPECT_NE(canvas.pixel(canvas.width() / 2, canvas.height() / 2), 0u);
}

// The texture names alive in the renderer's off-screen context.
int LiveOffscreenTextures(CSceneManager& scene) {
    CGLRenderer* renderer = scene.GetFrameRenderer()->GetRenderer();
    CGLContext* offscreen = renderer ? renderer->GetContext(GLContextSlot::Offscreen) : nullptr;
    // -1 says that there is no context to look into, which the caller must be able to tell from a
    // count of zero.
    if (!offscreen || !offscreen->IsCreated())
        return -1;
    // Texture names belong to a context, so the off-screen one has to be made current for the
    // count. The one that was current is put back afterwards, or none if there was none, so the
    // canvas is not left drawing into the wrong context.
    CGLContext* before = CGLContext::GetCurrent();
    if (!offscreen->MakeCurrent())
        return -1;
    int live = 0;
    // OpenGL offers no list of its textures, so names are tried one by one. A texture with a name
    // above 4096 would not be counted, and a name that was generated but never bound does not
    // count as a texture.
    for (GLuint name = 1; name <= 4096; ++name)
        live += glIsTexture(name) == GL_TRUE;
    if (before)
        before->MakeCurrent();
    else
        offscreen->DoneCurrent();
    return live;
}

// The figures' pictures of an exported frame are made in the off-screen
// context; when the canvas draws again they are made anew there, and the
// export's go. Exporting again and again leaves no more behind than once.
TEST_F(GlExport, ExportedFramesLeaveNoTexturesBehindOnceTheCanvasDrawsAgain) {
    // Without figures no pictures would be made, and the test would pass without showing anything.
    ASSERT_GT(scene->GetObjectCount(), 0);
    std::vector<int> live;
    // The first round gives the count to compare with, including whatever is made once and kept. A
    // texture left behind by each export would make the second and third counts higher.
    for (int round = 0; round < 3; ++round) {
        const std::string path = TempPath("frame" + std::to_string(round) + ".png");
        frame->Exports().SetSaveDialogAnswer(
            [path](CExportSaveDialog&) { return QString::fromStdString(path); });
        frame->Commands().UpdateActions();
        ASSERT_TRUE(frame->Commands().Run(32885));
        ASSERT_TRUE(fs::exists(path));
        // The export's textures go when the canvas draws again, so the count is taken only after a
        // repaint has had time to run.
        frame->Canvas()->update();
        QTest::qWait(50);
        live.push_back(LiveOffscreenTextures(*scene));
        ASSERT_GE(live.back(), 0) << "no off-screen context to look into";
    }
    EXPECT_EQ(live[1], live[0]);
    EXPECT_EQ(live[2], live[0]);
}

TEST_F(GlExport, TheCanvasShowsTheBackgroundMovieUnderTheFigures) {
    // The alpha is full because the pixel read back is compared whole, alpha included.
    constexpr uint32_t kMovieColour = 0xFF30C050u;
    const POINT size = scene->GetCanvasSize();
    const std::string path = TempPath("background.mov");
    {
        CVideoEncoding video;
        // This codec is lossless and keeps RGB values, so the colour comes back exactly; a lossy
        // one could shift it and fail the comparison.
        video.encoder = "qtrle";
        video.pixelFormat = "argb";
        // The movie has the size of the scene's canvas, so one of its pixels covers one unit of
        // the page.
        video.width = size.x;
        video.height = size.y;
        CMovieWriter writer;
        ASSERT_TRUE(writer.Open(path, CMovieContainer{"mov", {}}, video, nullptr))
            << writer.GetError();
        const std::vector<uint32_t> pixels(size_t(size.x) * size_t(size.y), kMovieColour);
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(writer.AddFrame(pixels.data())) << writer.GetError();
        // The writer is finished and, at the end of the block, destroyed before the scene opens
        // the file.
        ASSERT_TRUE(writer.Finish()) << writer.GetError();
    }
    ASSERT_TRUE(scene->OpenBackgroundMovie(path));
    frame->Canvas()->update();
    QTest::qWait(50);
    // The grabbed picture is brought to the format of kMovieColour, so the two numbers can be
    // compared directly.
    const QImage canvas = frame->Canvas()->grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
    RECT page;
    // The first argument receives the page's rectangle in canvas pixels. The page may begin left
    // of or above the visible part: with page.left at -20 the corner is taken at x = 0 + 3. The 3
    // keeps it off the edge itself.
    frame->Canvas()->View().MapRectToScreen(page, RECT{0, 0, size.x, size.y});
    // The page's corner shows the movie; the page's fill shows nowhere.
    const QPoint corner(std::max(page.left, 0) + 3, std::max(page.top, 0) + 3);
    // A point outside the image has no valid pixel, so the test stops here if the page lies out of
    // view.
    ASSERT_TRUE(canvas.rect().contains(corner));
    EXPECT_EQ(canvas.pixel(corner), kMovieColour);
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    // SaveScreenshot is not used here because its adjustSize would resize the window.
    frame->grab().save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/export-background-movie.png"));
}

} // namespace
